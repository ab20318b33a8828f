// Writing one read game back as PGN text (tags and main line), e.g. to review games of a
// database one at a time.
#pragma once

#include <string>

#include "chess/pgn.h"

namespace pawnforge::chess {

std::string writePgnGame(const PgnGame& game);

}  // namespace pawnforge::chess
