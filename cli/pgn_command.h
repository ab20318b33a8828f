// `pgn FILE`: reads every game of a PGN file and replays each main line with SAN.
#pragma once

#include <ostream>

#include "arguments.h"

namespace pawnforge::cli {

// Exit status: 0, or 2 when the file cannot be read. Last line: `games N plies M`.
int runPgn(const PgnCommand& command, std::ostream& out, std::ostream& err);

}  // namespace pawnforge::cli
