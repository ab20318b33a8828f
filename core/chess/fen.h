// Reading and writing FEN text.
#pragma once

#include <string>
#include <string_view>

#include "chess/position.h"
#include "chess/result.h"

namespace pawnforge::chess {

enum class FenError { Board, Turn, Castling, EnPassant, Halfmoves, Fullmoves, Extra };

extern const char* const kStartingFen;

// Fields separated by runs of white space or underscores; all but the placement may be missing.
Result<Setup, FenError> readFen(std::string_view text);
std::string writeFen(const Position& pos);

}  // namespace pawnforge::chess
