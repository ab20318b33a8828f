/*
 * Replays PGN main lines on a Position to count the games read and the plies of them that are
 * legal SAN.
 */
#include "chess/pgn_replay.h"

#include <optional>

#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::chess {

std::size_t replayMainLine(const PgnGame& game) {
  std::optional<Position> pos;
  if (const std::string* fen = game.tag("FEN")) {
    pos = tryPositionFromFen(*fen);
    if (!pos) return 0;
  } else {
    pos = Position::standard();
  }
  std::size_t plies = 0;
  for (const std::string& san : game.moves) {
    auto move = readSan(*pos, san);
    if (!move) break;
    pos->play(*move);
    ++plies;
  }
  return plies;
}

ReplayCount replayPgnText(std::string_view text) {
  ReplayCount count;
  visitPgnGames(text, [&count](PgnGame&& game) {
    ++count.games;
    // Every game counts, even one whose FEN tag is rejected and adds no plies.
    count.plies += replayMainLine(game);
    return true;
  });
  return count;
}

}  // namespace pawnforge::chess
