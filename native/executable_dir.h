// Where the running program lives: the engine ships next to it.
#pragma once

#include <filesystem>
#include <string>

#include "chess/result.h"

namespace pawnforge::native {

// The folder holding the running executable (from /proc/self/exe).
Result<std::filesystem::path, std::string> executableDirectory();

// The Stockfish shipped next to the running executable.
Result<std::filesystem::path, std::string> bundledEnginePath();

}  // namespace pawnforge::native
