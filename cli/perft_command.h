// `perft DEPTH [--fen FEN]`: leaf count of the legal move tree, one divide line per root move.
#pragma once

#include <ostream>

#include "arguments.h"

namespace pawnforge::cli {

// Exit status: 0, or 2 when the FEN cannot be read.
int runPerft(const PerftCommand& command, std::ostream& out, std::ostream& err);

}  // namespace pawnforge::cli
