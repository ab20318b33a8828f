/*
 * Wraps the FEN reader and the position checks into the application's helpers. Each FEN-taking
 * function parses through positionFromFen, so an unreadable or illegal FEN fails there, or yields
 * false or nullopt. legalDestinations works from an already checked position and regroups its
 * legal move list by origin square.
 */
#include "chess/rules.h"

#include <algorithm>
#include <map>

#include "chess/fen.h"

namespace pawnforge::chess {

Result<Position, std::string> positionFromFen(std::string_view fen) {
  auto setup = readFen(fen);
  // Parse errors and legality errors get distinct French prefixes, each followed by the full FEN
  // text.
  if (!setup) return fail("FEN invalide : " + std::string(fen));
  auto pos = Position::fromSetup(*setup);
  if (!pos) return fail("Position illégale : " + std::string(fen));
  return std::move(pos).value();
}

std::optional<Position> tryPositionFromFen(std::string_view fen) {
  auto pos = positionFromFen(fen);
  if (!pos) return std::nullopt;
  return std::move(pos).value();
}

Destinations legalDestinations(const Position& pos) {
  MoveList moves;
  pos.legalMoves(moves);
  std::map<Square, std::vector<Square>> byOrigin;
  for (const Move& m : moves) {
    // Moves that differ only in promotion share from and to, so the find keeps each destination
    // once per origin; std::map keeps origins in ascending square order.
    auto& list = byOrigin[m.from];
    if (std::find(list.begin(), list.end(), m.to) == list.end()) list.push_back(m.to);
  }
  Destinations result;
  for (auto& [from, targets] : byOrigin) {
    std::sort(targets.begin(), targets.end());
    std::vector<std::string> names;
    for (Square t : targets) names.push_back(squareName(t));
    // The board lets the player drop the king two squares as well as onto the rook.
    auto piece = pos.pieceAt(from);
    // Castling is listed as the king moving onto its rook, so an e-file king that can reach a1
    // also gets c1, h1 gets g1, and likewise on rank 8. These names are appended after the sort,
    // so they end the list.
    if (piece && piece->role == Role::King && fileOf(from) == 4) {
      auto has = [&](const char* name) { return std::find(names.begin(), names.end(), name) != names.end(); };
      if (has("a1")) names.push_back("c1");
      else if (has("a8")) names.push_back("c8");
      if (has("h1")) names.push_back("g1");
      else if (has("h8")) names.push_back("g8");
    }
    result.emplace_back(squareName(from), std::move(names));
  }
  return result;
}

bool isPromotionMove(std::string_view fen, std::string_view from, std::string_view to) {
  auto origin = parseSquare(from);
  if (!origin || !parseSquare(to)) return false;
  auto pos = tryPositionFromFen(fen);
  if (!pos) return false;
  auto piece = pos->pieceAt(*origin);
  // The test looks only at the origin piece's role and the destination's rank digit.
  return piece && piece->role == Role::Pawn && (to.back() == '8' || to.back() == '1');
}

Result<MaterialBalance, std::string> materialBalance(std::string_view fen) {
  auto pos = positionFromFen(fen);
  if (!pos) return fail(pos.error());
  struct Row {
    Role role;
    int start;
    int value;
  };
  static constexpr Row kRows[] = {{Role::Queen, 1, 9}, {Role::Rook, 2, 5}, {Role::Bishop, 2, 3},
                                  {Role::Knight, 2, 3}, {Role::Pawn, 8, 1}};
  MaterialBalance balance;
  for (const Row& row : kRows) {
    int white = popcount(pos->pieces(Color::White, row.role));
    int black = popcount(pos->pieces(Color::Black, row.role));
    // Captured counts are measured against the initial piece counts. With 6 black pawns left, the
    // Pawn row adds 8 - 6 = 2 pawns to capturedByWhite; extra pieces from promotion clamp to zero
    // instead of going negative.
    balance.capturedByWhite.insert(balance.capturedByWhite.end(), std::max(0, row.start - black), row.role);
    balance.capturedByBlack.insert(balance.capturedByBlack.end(), std::max(0, row.start - white), row.role);
    // This is a weighted difference: a white queen plus 8 pawns against a black rook plus 8 pawns
    // gives (1-0)*9 + (0-1)*5 = +4. Kings have no row, so they are not counted.
    balance.netWhite += (white - black) * row.value;
  }
  return balance;
}

}  // namespace pawnforge::chess
