/*
 * Derives French fact sentences from one position by bitboard arithmetic: check, the material
 * balance, attacked pieces, forks, pins and development. Each detector runs for the player's side
 * and then for the opponent's, and the list is then capped. The detectors share helpers for attack
 * sets and "piece square" mentions. Attacks are always computed with the position's current
 * occupancy, so pieces behind other pieces are not counted. describeBoard lists every piece of
 * each side, by role.
 */
#include "coach/position_facts.h"

#include <algorithm>
#include <array>

#include "chess/bitboard.h"
#include "chess/rules.h"

namespace pawnforge::coach {
namespace {

using chess::Bitboard;
using chess::Color;
using chess::Piece;
using chess::Position;
using chess::Role;
using chess::Square;

// Pawns; the king only takes part in comparisons, never in material.
constexpr std::array<int, chess::kRoleCount> kValue{1, 3, 3, 5, 9, 100};

// kValue is indexed by chess::index, so its order must match the Role indices, as pieceWord's list
// does.
int valueOf(Role role) { return kValue[chess::index(role)]; }

std::string mention(const Piece& piece, Square square) {
  return std::string(pieceWord(piece.role)) + " " + chess::squareName(square);
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (i) out += separator;
    out += parts[i];
  }
  return out;
}

// Pieces of `by` whose attack set, for the position's occupancy, holds `target`.
Bitboard attackersOf(const Position& pos, Square target, Color by, Bitboard occupied) {
  Bitboard found = 0;
  for (Bitboard pieces = pos.byColor(by); pieces;) {
    // popLsb removes the lowest set bit from the local copy and gives its square, so pieces are
    // visited in increasing square index.
    const Square s = chess::popLsb(pieces);
    if (chess::attacks(*pos.pieceAt(s), s, occupied) & chess::bit(target)) found |= chess::bit(s);
  }
  return found;
}

std::vector<std::string> mentions(const Position& pos, Bitboard squares) {
  std::vector<std::string> out;
  while (squares) {
    const Square s = chess::popLsb(squares);
    out.push_back(mention(*pos.pieceAt(s), s));
  }
  return out;
}

int material(const Position& pos, Color side) {
  int sum = 0;
  for (Role role : {Role::Pawn, Role::Knight, Role::Bishop, Role::Rook, Role::Queen}) {
    sum += valueOf(role) * chess::popcount(pos.pieces(side, role));
  }
  return sum;
}

void attackedFacts(const Position& pos, Color side, std::string_view word, std::vector<std::string>& out) {
  const Bitboard occupied = pos.occupied();
  const Color enemy = chess::opposite(side);
  for (Bitboard pieces = pos.byColor(side) & ~pos.byRole(Role::King); pieces;) {
    const Square s = chess::popLsb(pieces);
    const Bitboard attackers = attackersOf(pos, s, enemy, occupied);
    if (!attackers) continue;
    const std::string par = " (par " + joined(mentions(pos, attackers), " et ") + ").";
    const std::string piece = mention(*pos.pieceAt(s), s);
    // Defenders use the side's own attack sets with the same occupancy; the defended square holds
    // a piece, and a capture pattern still covers it.
    if (!attackersOf(pos, s, side, occupied)) {
      out.push_back("Pièce " + std::string(word) + " attaquée et non défendue : " + piece + par);
      continue;
    }
    // 1000 is above every value, so any real attacker replaces it.
    int cheapest = 1000;
    for (Bitboard a = attackers; a;) cheapest = std::min(cheapest, valueOf(pos.pieceAt(chess::popLsb(a))->role));
    // Example: a defended rook (5) attacked by a knight (3) is reported; attacked only by a queen
    // (9) it is not. A king attacker is worth 100 and never counts as cheaper.
    if (cheapest < valueOf(pos.pieceAt(s)->role)) {
      out.push_back("Pièce " + std::string(word) + " attaquée par une pièce moins chère : " + piece + par);
    }
  }
}

void forkFacts(const Position& pos, Color side, std::string_view word, std::vector<std::string>& out) {
  const Bitboard occupied = pos.occupied();
  const Color enemy = chess::opposite(side);
  for (Bitboard pieces = pos.byColor(side) & ~pos.byRole(Role::King); pieces;) {
    const Square s = chess::popLsb(pieces);
    const Piece forker = *pos.pieceAt(s);
    Bitboard targets = 0;
    for (Bitboard hit = chess::attacks(forker, s, occupied) & pos.byColor(enemy); hit;) {
      const Square t = chess::popLsb(hit);
      const Role role = pos.pieceAt(t)->role;
      // The king is worth 100, so a knight hitting the king and a rook has two targets worth more
      // and is a fork.
      const bool worthMore = valueOf(role) > valueOf(forker.role);
      // `enemy` owns t here, so this asks whether t has a defender; an undefended pawn never
      // counts.
      const bool loosePiece = role != Role::Pawn && !attackersOf(pos, t, enemy, occupied);
      if (worthMore || loosePiece) targets |= chess::bit(t);
    }
    // A single target is not a fork; two or more are needed.
    if (chess::popcount(targets) >= 2) {
      out.push_back("Fourchette " + std::string(word) + " : " + mention(forker, s) + " attaque " +
                    joined(mentions(pos, targets), " et ") + ".");
    }
  }
}

void pinFacts(const Position& pos, Color side, std::string_view word, std::vector<std::string>& out) {
  // Without a king on the board there is nothing to pin against.
  if (!pos.pieces(side, Role::King)) return;
  const Square king = pos.kingOf(side);
  const Bitboard occupied = pos.occupied();
  const Color enemy = chess::opposite(side);
  const Bitboard sliders = pos.byColor(enemy) & (pos.byRole(Role::Bishop) | pos.byRole(Role::Rook) | pos.byRole(Role::Queen));
  for (Bitboard pinners = sliders; pinners;) {
    const Square p = chess::popLsb(pinners);
    const Piece pinner = *pos.pieceAt(p);
    const Bitboard reach = chess::attacks(pinner, p, occupied);
    // A piece giving check pins nothing against that king.
    if (reach & chess::bit(king)) continue;
    for (Bitboard own = reach & pos.byColor(side); own;) {
      const Square s = chess::popLsb(own);
      // Only that one piece is taken out of the occupancy: if the slider then reaches the king,
      // the piece is the only blocker. The slider's own move shape applies, so a bishop pins only
      // on diagonals.
      if (chess::attacks(pinner, p, occupied & ~chess::bit(s)) & chess::bit(king)) {
        out.push_back("Pièce " + std::string(word) + " clouée sur son roi : " + mention(*pos.pieceAt(s), s) +
                      " (par " + mention(pinner, p) + ").");
      }
    }
  }
}

void developmentFacts(const Position& pos, Color side, std::string_view word, std::vector<std::string>& out) {
  // Rank index 0 is White's back rank and 7 is Black's.
  const int backRank = side == Color::White ? 0 : 7;
  const Bitboard minors = pos.byColor(side) & (pos.byRole(Role::Knight) | pos.byRole(Role::Bishop));
  // Any knight or bishop still on the back rank counts, whichever square of it it stands on.
  const auto undeveloped = mentions(pos, minors & chess::rankMask(backRank));
  if (!undeveloped.empty()) {
    out.push_back("Pièces " + std::string(word) + " encore à développer : " + joined(undeveloped, ", ") + ".");
  }
  const Square home = chess::makeSquare(4, backRank);
  // The king on file index 4 of its back rank is reported, whether or not it has moved and come
  // back.
  if (pos.pieces(side, Role::King) & chess::bit(home)) out.push_back("Le roi " + std::string(word) + " est encore au centre.");
}

// Development facts are only given up to this full move number, inclusive.
constexpr int kLastOpeningMove = 14;

}  // namespace

std::string_view pieceWord(Role role) {
  static constexpr std::array<std::string_view, chess::kRoleCount> kWords{"pion", "cavalier", "fou", "tour", "dame", "roi"};
  return kWords[chess::index(role)];
}

std::vector<std::string> positionFacts(std::string_view fen, Color player) {
  std::vector<std::string> facts;
  auto pos = chess::tryPositionFromFen(fen);
  if (!pos) return facts;
  auto word = [player](Color side) { return side == player ? "du joueur" : "adverse"; };

  // Check concerns the side to move, which need not be the player.
  if (pos->isCheck()) facts.push_back("Le roi " + std::string(word(pos->turn())) + " est en échec.");
  // The difference is the player's material minus the opponent's; 39 against 36 gives "Le joueur a
  // 3 point(s) de matériel de plus.".
  const int d = material(*pos, player) - material(*pos, chess::opposite(player));
  if (d == 0) {
    facts.push_back("Matériel égal.");
  } else {
    facts.push_back("Le joueur a " + std::to_string(d > 0 ? d : -d) + " point(s) de matériel " +
                    (d > 0 ? "de plus" : "de moins") + ".");
  }
  // The player's facts come first, so the cap at kMaxFacts cuts the opponent's facts before the
  // player's.
  for (Color side : {player, chess::opposite(player)}) {
    attackedFacts(*pos, side, word(side), facts);
    forkFacts(*pos, side, word(side), facts);
    pinFacts(*pos, side, word(side), facts);
    if (pos->fullmoves() <= kLastOpeningMove) developmentFacts(*pos, side, word(side), facts);
  }
  if (facts.size() > kMaxFacts) facts.resize(kMaxFacts);
  return facts;
}

std::string describeBoard(std::string_view fen) {
  auto pos = chess::tryPositionFromFen(fen);
  if (!pos) return {};
  auto sideText = [&](Color side) {
    std::vector<std::string> groups;
    for (Role role : {Role::King, Role::Queen, Role::Rook, Role::Bishop, Role::Knight, Role::Pawn}) {
      Bitboard pieces = pos->pieces(side, role);
      if (!pieces) continue;
      // Each group is the piece word followed by its squares, for example "tour a1 h1".
      std::string group(pieceWord(role));
      while (pieces) group += " " + chess::squareName(chess::popLsb(pieces));
      groups.push_back(std::move(group));
    }
    return joined(groups, ", ");
  };
  return "Blancs : " + sideText(Color::White) + ". Noirs : " + sideText(Color::Black) + ". Trait aux " +
         (pos->turn() == Color::White ? "Blancs" : "Noirs") + ".";
}

}  // namespace pawnforge::coach
