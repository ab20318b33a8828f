// Reading a whole input file for a command.
#pragma once

#include <optional>
#include <string>

namespace pawnforge::cli {

// The whole file, or the system's reason it cannot be read (a directory fails here too).
std::optional<std::string> readWholeFile(const std::string& path, std::string& reason);

}  // namespace pawnforge::cli
