// The per-user folders the shell writes into, resolved from the environment on every call.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "chess/result.h"
#include "native/executable_dir.h"

namespace pawnforge::desktop {

// What a command answers when a folder it needs is not defined for the user.
inline constexpr std::string_view kUnknownPath = "unknown path";
inline constexpr std::string_view kAppIdentifier = "com.pawnforge.desktop";

// $XDG_DATA_HOME, or ~/.local/share when unset, empty or relative.
Result<std::filesystem::path, std::string> userDataDirectory();

// The store: the user data directory joined with the application identifier.
Result<std::filesystem::path, std::string> storeDirectory();

// XDG_DOCUMENTS_DIR from $XDG_CONFIG_HOME/user-dirs.dirs (or ~/.config/user-dirs.dirs),
// with "$HOME" expanded. Fails with kUnknownPath when the user has none defined.
Result<std::filesystem::path, std::string> documentsDirectory();

using native::executableDirectory;

}  // namespace pawnforge::desktop
