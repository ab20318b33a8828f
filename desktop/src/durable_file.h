// Replacing a file so that a crash or power cut leaves either the old or the new content whole.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "chess/result.h"

namespace pawnforge::desktop {

// Creates `dir` and missing parents (0777 before the umask). Fails with the system's text.
Result<std::monostate, std::string> createDirectories(const std::filesystem::path& dir);

// Writes `contents` to `temporary`, flushes it to the device, renames it over `target` and
// flushes the directory. Both paths must be in the same directory. On failure `target` is
// untouched; the temporary file may remain. Fails with the system's text.
Result<std::monostate, std::string> replaceFileDurably(const std::filesystem::path& temporary,
                                                       const std::filesystem::path& target,
                                                       std::string_view contents);

// Same, with a fresh uniquely named temporary file beside `target`, for writers that hold no lock.
Result<std::monostate, std::string> replaceFileDurablyUnique(const std::filesystem::path& target,
                                                             std::string_view contents);

}  // namespace pawnforge::desktop
