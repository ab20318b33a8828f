/*
 * Converts moves between UCI text, SAN and Move values for a given Position. writeSan normalizes
 * the move and builds the piece letter, disambiguation, capture mark, target and promotion, then
 * plays the move on a copy to add + or #. readSan peels the text from both ends: check mark, piece
 * letter, promotion, target square, capture mark or dash, then an optional origin file and rank.
 * It accepts the result only when exactly one legal move of that piece fits. Castling SAN is
 * matched against the position's own legal castling moves rather than fixed squares.
 */
#include "chess/notation.h"

namespace pawnforge::chess {

namespace {

char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
bool isFile(char c) { return c >= 'a' && c <= 'h'; }
bool isRank(char c) { return c >= '1' && c <= '8'; }

std::optional<Role> sanPieceLetter(char c) {
  switch (c) {
    case 'N': return Role::Knight;
    case 'B': return Role::Bishop;
    case 'R': return Role::Rook;
    case 'Q': return Role::Queen;
    case 'K': return Role::King;
    default: return std::nullopt;
  }
}

std::string_view stripCheckMark(std::string_view text) {
  // Only one trailing check or mate mark is removed.
  if (!text.empty() && (text.back() == '+' || text.back() == '#')) text.remove_suffix(1);
  return text;
}

std::optional<Move> readCastlingSan(const Position& pos, bool kingSide) {
  Square king = pos.kingOf(pos.turn());
  MoveList moves;
  pos.legalMoves(moves, bit(king), pos.castlingRooks());
  for (const Move& m : moves)
    if (m.from == king && pos.isCastling(m) && (fileOf(m.to) > fileOf(king)) == kingSide) return m;
  return std::nullopt;
}

}  // namespace

std::optional<Move> readUciMove(std::string_view text) {
  // Four or five characters: origin, target and an optional promotion letter, as in 'e7e8q'.
  if (text.size() != 4 && text.size() != 5) return std::nullopt;
  auto from = parseSquare(text.substr(0, 2));
  auto to = parseSquare(text.substr(2, 2));
  if (!from || !to) return std::nullopt;
  Move move{*from, *to, std::nullopt};
  if (text.size() == 5) {
    auto role = roleFromLetter(text[4]);
    if (!role) return std::nullopt;
    move.promotion = role;
  }
  return move;
}

std::string writeUciMove(const Move& move) {
  std::string text = squareName(move.from) + squareName(move.to);
  if (move.promotion) text += roleLetter(*move.promotion);
  return text;
}

std::string writeSan(const Position& pos, const Move& given) {
  // Normalizing first means castling given in either form is written as O-O or O-O-O.
  const Move move = pos.normalize(given).value_or(given);
  std::string san;
  if (pos.isCastling(move)) {
    san = fileOf(move.to) > fileOf(move.from) ? "O-O" : "O-O-O";
  } else {
    const Role role = pos.pieceAt(move.from)->role;
    const bool capture = pos.pieceAt(move.to).has_value() ||
                         (role == Role::Pawn && fileOf(move.from) != fileOf(move.to));
    if (role == Role::Pawn) {
      if (capture) san += static_cast<char>('a' + fileOf(move.from));
    } else {
      san += upper(roleLetter(role));
      if (role != Role::King) {
        MoveList moves;
        pos.legalMoves(moves, pos.pieces(pos.turn(), role), bit(move.to));
        bool rivals = false, sameFile = false, sameRank = false;
        for (const Move& m : moves) {
          if (m.to != move.to || m.from == move.from || pos.pieceAt(m.from)->role != role) continue;
          rivals = true;
          sameFile |= fileOf(m.from) == fileOf(move.from);
          sameRank |= rankOf(m.from) == rankOf(move.from);
        }
        if (rivals) {
          // Disambiguation tries the file first, then the rank, then the full square. Knights on
          // b1 and f1 both reaching d2 give 'Nbd2'; rooks on a1 and a3 both reaching a2 give
          // 'R1a2'.
          if (!sameFile) {
            san += static_cast<char>('a' + fileOf(move.from));
          } else if (!sameRank) {
            san += static_cast<char>('1' + rankOf(move.from));
          } else {
            san += squareName(move.from);
          }
        }
      }
    }
    if (capture) san += 'x';
    san += squareName(move.to);
    if (move.promotion) {
      san += '=';
      san += upper(roleLetter(*move.promotion));
    }
  }
  Position after = pos;
  after.play(move);
  // A check with no legal reply is mate.
  if (after.isCheck()) san += after.hasLegalMove() ? '+' : '#';
  return san;
}

std::optional<Move> readSan(const Position& pos, std::string_view text) {
  std::string_view body = stripCheckMark(text);
  if (body == "O-O") return readCastlingSan(pos, true);
  if (body == "O-O-O") return readCastlingSan(pos, false);

  Role role = Role::Pawn;
  if (!body.empty()) {
    if (auto piece = sanPieceLetter(body.front())) {
      role = *piece;
      body.remove_prefix(1);
    }
  }
  std::optional<Role> promotion;
  // A last character that is not a rank, with at least 3 characters left, is read as a promotion
  // piece, with or without '='.
  if (body.size() >= 3 && !isRank(body.back())) {
    promotion = roleFromLetter(body.back());
    if (!promotion) return std::nullopt;
    body.remove_suffix(1);
    if (!body.empty() && body.back() == '=') body.remove_suffix(1);
  }
  if (body.size() < 2 || !isFile(body[body.size() - 2]) || !isRank(body.back())) return std::nullopt;
  const Square to = makeSquare(body[body.size() - 2] - 'a', body.back() - '1');
  body.remove_suffix(2);
  // A dash or 'x' before the target is skipped, so 'Ng1-f3' reads too; the 'x' is not checked
  // against an actual capture.
  if (!body.empty() && (body.back() == '-' || body.back() == 'x')) body.remove_suffix(1);
  int fromFile = -1, fromRank = -1;
  if (!body.empty() && isFile(body.front())) {
    fromFile = body.front() - 'a';
    body.remove_prefix(1);
  }
  if (!body.empty() && isRank(body.front())) {
    fromRank = body.front() - '1';
    body.remove_prefix(1);
  }
  if (!body.empty()) return std::nullopt;
  // A pawn move without an origin file uses the target's file, so 'e4' only considers e-file
  // pawns.
  if (role == Role::Pawn && fromFile < 0) fromFile = fileOf(to);
  // Only pawns may promote.
  if (promotion && role != Role::Pawn) return std::nullopt;

  Bitboard origins = pos.pieces(pos.turn(), role);
  if (fromFile >= 0) origins &= fileMask(fromFile);
  if (fromRank >= 0) origins &= rankMask(fromRank);
  MoveList moves;
  pos.legalMoves(moves, origins, bit(to));
  std::optional<Move> found;
  for (const Move& m : moves) {
    if (m.to != to || m.promotion != promotion || pos.pieceAt(m.from)->role != role) continue;
    // Castling moves are skipped, so a plain king move text never selects castling.
    if (pos.isCastling(m)) continue;
    if (fromFile >= 0 && fileOf(m.from) != fromFile) continue;
    if (fromRank >= 0 && rankOf(m.from) != fromRank) continue;
    if (found) return std::nullopt;  // ambiguous
    found = m;
  }
  return found;
}

}  // namespace pawnforge::chess
