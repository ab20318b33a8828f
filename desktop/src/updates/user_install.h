// The self-updating user install: every version in its own folder under one root, the one to
// start named by the symbolic link `current`, e.g.
//   ~/.local/lib/pawnforge/0.5.1/pawnforge_desktop (+ stockfish)
//   ~/.local/lib/pawnforge/current -> 0.5.1
// A new version is unpacked and synced beside the running one and becomes current by one atomic
// rename of a fresh link over `current`: a kill or power cut at any point leaves the old version
// whole and current.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>

#include "chess/result.h"

namespace pawnforge::desktop {

struct UserInstall {
  std::filesystem::path root;        // holds the version folders and `current`
  std::filesystem::path executable;  // the running program, inside root/<version>/
};

// Where the archive keeps a version's folder, relative to the home folder it unpacks into.
inline constexpr const char* kUserInstallRelativeRoot = ".local/lib/pawnforge";

// The user install that `executable` belongs to: its folder sits in a root holding a `current`
// link, and this user may write that root. Nothing for a build tree or a system package (whose
// updates come through the package manager).
std::optional<UserInstall> findUserInstall(const std::filesystem::path& executable);

// The program `current` starts, for the restart after an install.
std::filesystem::path currentExecutable(const UserInstall& install);

// Unpacks the (verified) archive into a staging folder of the root, syncs every file, moves
// the version's folder into place and makes it current. Leftovers of interrupted installs and
// versions other than the new and the running one are removed. Fails with a French text.
Result<std::monostate, std::string> installVersion(const UserInstall& install, const std::filesystem::path& archive,
                                                   const std::string& version);

}  // namespace pawnforge::desktop
