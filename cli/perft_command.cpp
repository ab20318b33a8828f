#include "perft_command.h"

#include <cstdint>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::cli {

using namespace pawnforge::chess;

namespace {

// Divide lines write castling as the king's two-square move, as other engines' perft does, so
// the lines compare one to one.
std::string divideName(const Position& pos, const Move& move) {
  if (!pos.isCastling(move)) return writeUciMove(move);
  const int kingFile = move.to > move.from ? 6 : 2;
  return writeUciMove(Move{move.from, makeSquare(kingFile, rankOf(move.from)), std::nullopt});
}

}  // namespace

int runPerft(const PerftCommand& command, std::ostream& out, std::ostream& err) {
  auto pos = positionFromFen(command.fen.empty() ? std::string_view(kStartingFen) : command.fen);
  if (!pos) {
    err << "pawnforge-cli : " << pos.error() << '\n';
    return 2;
  }
  if (command.depth == 0) {
    out << 1 << '\n';
    return 0;
  }
  MoveList moves;
  pos->legalMoves(moves);
  std::uint64_t total = 0;
  for (const Move& move : moves) {
    Position next = *pos;
    next.play(move);
    const std::uint64_t leaves = next.perft(command.depth - 1);
    out << divideName(*pos, move) << ": " << leaves << '\n';
    total += leaves;
  }
  out << total << '\n';
  return 0;
}

}  // namespace pawnforge::cli
