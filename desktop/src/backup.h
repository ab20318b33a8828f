// Backup export: the page's backup document written under Documents/Pawnforge/Sauvegardes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "chess/result.h"

namespace pawnforge::desktop {

// "pawnforge-sauvegarde-{seconds}.json"
std::string backupFileName(int64_t secondsSinceEpoch);

// Writes `contents` byte for byte to Pawnforge/Sauvegardes/pawnforge-sauvegarde-{seconds}.json
// under `documentsDir` (creating the folders), through a temporary file and a rename so a failed
// write never leaves a truncated backup. A file of the same name is replaced. Returns the full path.
Result<std::filesystem::path, std::string> writeBackup(const std::filesystem::path& documentsDir,
                                                       std::string_view contents, int64_t secondsSinceEpoch);

// Whole seconds since 1970-01-01 UTC from the system clock, or the clock error text.
Result<int64_t, std::string> secondsSinceEpoch();

}  // namespace pawnforge::desktop
