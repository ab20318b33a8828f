// Replaying the main lines of PGN games with SAN on real positions: how tools (the command
// line, the benchmarks) check that a PGN file reads back into legal games.
#pragma once

#include <cstddef>
#include <string_view>

#include "chess/pgn.h"

namespace pawnforge::chess {

// Plies of the game's main line that replay, from its FEN tag or the initial position, up to the
// first move that is not a legal SAN there. A FEN tag that is not a legal position replays nothing.
std::size_t replayMainLine(const PgnGame& game);

struct ReplayCount {
  std::size_t games = 0;
  std::size_t plies = 0;
};
// Reads the text game by game and replays each, holding one game in memory at a time.
ReplayCount replayPgnText(std::string_view text);

}  // namespace pawnforge::chess
