// The shell's process service: the restart after an update.
#pragma once

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "chess/result.h"

namespace pawnforge::desktop {

// Replaces the running process by `program` with the same arguments and environment; the window
// closes and the new version opens its own. Answers only when that is impossible.
Result<nlohmann::json, std::string> restartProcess(const std::filesystem::path& program);

}  // namespace pawnforge::desktop
