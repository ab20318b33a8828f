/*
 * Manages a per-user install: a root folder of version-named folders plus a symlink named current
 * that picks the active one. installVersion unpacks a package with tar into a staging folder,
 * checks the program is there and syncs it to the device. It then renames the version folder into
 * the root and switches versions by renaming a fresh symlink over current, syncing the root after
 * each rename. Before starting it removes leftovers of interrupted installs; afterwards it prunes
 * every version folder except the new and the running one. findUserInstall recognises this layout
 * from the running executable's path.
 */
#include "updates/user_install.h"

#include <fcntl.h>
#include <glib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "native/os_error.h"
#include "updates/update_manifest.h"

namespace pawnforge::desktop {
namespace fs = std::filesystem;
namespace {

constexpr const char* kCurrentLink = "current";
constexpr const char* kStagingPrefix = ".staging-";
constexpr const char* kLinkPrefix = ".current-";

using Outcome = Result<std::monostate, std::string>;

Outcome systemFailure(int error) { return fail(native::osErrorText(error)); }

// A read-only descriptor is enough for fsync; errno is saved before close can change it.
Outcome syncPath(const fs::path& path, bool directory) {
  const int fd = ::open(path.c_str(), (directory ? O_RDONLY | O_DIRECTORY : O_RDONLY) | O_CLOEXEC);
  if (fd < 0) return systemFailure(errno);
  const int status = ::fsync(fd);
  const int error = errno;
  ::close(fd);
  // Some file systems cannot sync a directory; the files inside are synced all the same.
  if (status != 0 && !(directory && error == EINVAL)) return systemFailure(error);
  return std::monostate{};
}

// Every file and folder under `dir`, then `dir` itself, on the device.
Outcome syncTree(const fs::path& dir) {
  std::error_code error;
  // Iterator errors end the loop and are reported after it; directory symlinks are not followed,
  // and links are skipped since opening one would sync its target.
  for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
    const auto status = it->symlink_status(error);
    if (error) break;
    if (fs::is_symlink(status)) continue;
    if (auto synced = syncPath(it->path(), fs::is_directory(status)); !synced) return synced;
  }
  if (error) return fail(error.message());
  // The folder itself is synced last, after everything inside it.
  return syncPath(dir, true);
}

Outcome unpack(const fs::path& archive, const fs::path& into) {
  const std::string archiveText = archive.string();
  const std::string intoText = into.string();
  // --no-same-owner keeps extracted files owned by the user running the update; argv goes to tar
  // without a shell, so paths need no quoting.
  const char* argv[] = {"tar", "-xzf", archiveText.c_str(), "-C", intoText.c_str(), "--no-same-owner", nullptr};
  gint status = 0;
  GError* error = nullptr;
  gchar* errors = nullptr;
  // tar is found on PATH, its stdout is discarded and its stderr captured into errors for the
  // message.
  const gboolean ran = g_spawn_sync(nullptr, const_cast<gchar**>(argv), nullptr,
                                    static_cast<GSpawnFlags>(G_SPAWN_SEARCH_PATH | G_SPAWN_STDOUT_TO_DEV_NULL), nullptr, nullptr, nullptr,
                                    &errors, &status, &error);
  std::string detail = errors ? errors : "";
  g_free(errors);
  // ran is false only when tar could not be started; a tar that ran and failed is caught by its
  // wait status below.
  if (!ran) {
    detail = error ? error->message : "tar";
    g_clear_error(&error);
    return fail("Paquet de mise à jour illisible : " + detail);
  }
  if (!g_spawn_check_wait_status(status, nullptr)) {
    while (!detail.empty() && (detail.back() == '\n' || detail.back() == '\r')) detail.pop_back();
    return fail("Paquet de mise à jour illisible" + (detail.empty() ? std::string() : " : " + detail));
  }
  return std::monostate{};
}

void removeQuietly(const fs::path& path) {
  std::error_code ignored;
  fs::remove_all(path, ignored);
}

// What `current` points to, as a folder name of the root.
std::optional<std::string> currentVersion(const fs::path& root) {
  std::error_code error;
  // Only the last component of the target is taken, so "0.6.0" and ".../0.6.0" both give "0.6.0";
  // a missing or non-link current gives nothing.
  const fs::path target = fs::read_symlink(root / kCurrentLink, error);
  if (error) return std::nullopt;
  return target.filename().string();
}

void removeLeftovers(const fs::path& root) {
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names starting with ".staging-" or ".current-" come from interrupted installs;
    // installVersion runs this before creating its own.
    if (name.starts_with(kStagingPrefix) || name.starts_with(kLinkPrefix)) removeQuietly(it->path());
  }
}

// Older versions go once a newer one is current; the running one stays until the restart.
void pruneVersions(const fs::path& root, const std::string& keepNew, const std::string& keepRunning) {
  std::error_code error;
  for (fs::directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    // compareVersions(name, name) is only a parse test: names that are not version numbers, such
    // as current or .downloads, are skipped.
    if (name == keepNew || name == keepRunning || !compareVersions(name, name)) continue;
    // is_directory follows links, so the symlink check keeps a link to a version folder from being
    // removed as one.
    if (it->is_directory(error) && !it->is_symlink(error)) removeQuietly(it->path());
  }
}

}  // namespace

std::optional<UserInstall> findUserInstall(const fs::path& executable) {
  const fs::path versionDir = executable.parent_path();
  const fs::path root = versionDir.parent_path();
  // The executable's folder must be named like a version, tested by comparing it with "0";
  // root/0.5.1/program gives root.
  if (root.empty() || !compareVersions(versionDir.filename().string(), "0")) return std::nullopt;
  std::error_code error;
  if (!fs::is_symlink(fs::symlink_status(root / kCurrentLink, error))) return std::nullopt;
  // The root must be writable and searchable by this user, since installs create folders and links
  // there.
  if (::access(root.c_str(), W_OK | X_OK) != 0) return std::nullopt;
  return UserInstall{root, executable};
}

fs::path currentExecutable(const UserInstall& install) {
  // Goes through the current link, so after a switch it names the new version's program rather
  // than the running folder.
  return install.root / kCurrentLink / install.executable.filename();
}

Outcome installVersion(const UserInstall& install, const fs::path& archive, const std::string& version) {
  // A version that is not dotted numbers is refused before it is used in a path, so it can hold no
  // '/' or "..".
  if (!compareVersions(version, version)) return fail("Version invalide : " + version);
  const fs::path& root = install.root;
  removeLeftovers(root);

  // The pid suffix keeps staging and link names of concurrent installs apart: version 0.6.0 from
  // pid 4242 stages into .staging-0.6.0-4242.
  const std::string suffix = version + "-" + std::to_string(::getpid());
  const fs::path staging = root / (kStagingPrefix + suffix);
  if (::mkdir(staging.c_str(), 0755) != 0) return systemFailure(errno);
  struct StagingCleanup {
    fs::path path;
    // Runs on every return; after the rename below, staging only holds the rest of the archive.
    ~StagingCleanup() { removeQuietly(path); }
  } cleanup{staging};

  if (auto unpacked = unpack(archive, staging); !unpacked) return unpacked;
  // The archive must contain kUserInstallRelativeRoot/version; only that folder is moved into the
  // root.
  const fs::path unpackedVersion = staging / kUserInstallRelativeRoot / version;
  const fs::path program = unpackedVersion / install.executable.filename();
  struct stat info;
  // The program must be a regular file executable by its owner, or the install stops before
  // anything in the root changes.
  if (::stat(program.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || (info.st_mode & S_IXUSR) == 0) {
    return fail("Paquet de mise à jour incomplet : " + install.executable.filename().string() + " " + version +
                " absent");
  }
  if (auto synced = syncTree(unpackedVersion); !synced) return synced;

  const fs::path target = root / version;
  std::error_code error;
  // When current already names this version, the switch is skipped and only pruning runs, leaving
  // the active folder untouched.
  if (currentVersion(root) != version) {
    // A leftover folder or link of the same name is removed first, since rename cannot replace a
    // non-empty directory.
    if (fs::exists(fs::symlink_status(target, error))) removeQuietly(target);
    if (::rename(unpackedVersion.c_str(), target.c_str()) != 0) return systemFailure(errno);
    // The root is synced so the new folder's entry is on the device before current points to it.
    if (auto synced = syncPath(root, true); !synced) return synced;

    // The one step that switches versions: a fresh link renamed over `current`.
    const fs::path link = root / (kLinkPrefix + suffix);
    // The link target is the bare version name, relative to the root.
    if (::symlink(version.c_str(), link.c_str()) != 0) return systemFailure(errno);
    // rename replaces current atomically, so a reader sees either the old version or the new one.
    if (::rename(link.c_str(), (root / kCurrentLink).c_str()) != 0) {
      const int failure = errno;
      ::unlink(link.c_str());
      return systemFailure(failure);
    }
    if (auto synced = syncPath(root, true); !synced) return synced;
  }
  // The running version's folder is kept even though current no longer names it, since the process
  // still runs from it.
  pruneVersions(root, version, install.executable.parent_path().filename().string());
  return std::monostate{};
}

}  // namespace pawnforge::desktop
