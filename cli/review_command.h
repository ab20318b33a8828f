// `review FILE [--all] [--engines N]`: the GameReview JSON of the file's first game, or of every
// game (one record per line, progress on the error stream), with the Stockfish next to the program.
#pragma once

#include <ostream>

#include "arguments.h"

namespace pawnforge::cli {

// Exit status: 0; 2 when the file cannot be read; 1 when a review failed.
int runReview(const ReviewCommand& command, std::ostream& out, std::ostream& err);

}  // namespace pawnforge::cli
