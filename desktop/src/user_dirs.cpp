/*
 * Resolves the per-user data, store and documents folders from the environment on each call,
 * following the XDG variables with the home folder as fallback. homeDirectory prefers $HOME and
 * falls back on the password database entry of the current user. userDataDirectory and
 * documentsDirectory build on it, storeDirectory builds on userDataDirectory, and every failure
 * reports the kUnknownPath text.
 */
#include "user_dirs.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "native/os_error.h"

namespace pawnforge::desktop {
namespace fs = std::filesystem;
namespace {

// Only a set, non-empty, absolute value counts, so an empty or relative variable is treated as
// unset and callers move on to their fallback.
std::optional<fs::path> absoluteFromEnv(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !*value || value[0] != '/') return std::nullopt;
  return fs::path(value);
}

std::optional<fs::path> homeDirectory() {
  if (auto home = absoluteFromEnv("HOME")) return home;
  // The password database entry is used only when it has a home folder and that folder is
  // absolute.
  if (const passwd* entry = ::getpwuid(::getuid()); entry && entry->pw_dir && entry->pw_dir[0] == '/') {
    return fs::path(entry->pw_dir);
  }
  return std::nullopt;
}

// The value of `XDG_DOCUMENTS_DIR="…"` in a user-dirs.dirs line, or nothing.
std::optional<std::string> documentsEntry(const std::string& line) {
  constexpr std::string_view kKey = "XDG_DOCUMENTS_DIR=";
  // Leading spaces and tabs before the key are skipped, and a line with any other prefix, such as
  // a comment, yields nothing.
  const size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line.compare(start, kKey.size(), kKey) != 0) return std::nullopt;
  std::string value = line.substr(start + kKey.size());
  while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
  // Surrounding quotes are dropped only when both ends carry one, so `"$HOME/Docs"` becomes
  // `$HOME/Docs` and an unquoted value passes through as is.
  if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

}  // namespace

Result<fs::path, std::string> userDataDirectory() {
  if (auto data = absoluteFromEnv("XDG_DATA_HOME")) return *data;
  if (auto home = homeDirectory()) return *home / ".local" / "share";
  return fail(std::string(kUnknownPath));
}

Result<fs::path, std::string> storeDirectory() {
  auto data = userDataDirectory();
  if (!data) return data;
  return *data / kAppIdentifier;
}

Result<fs::path, std::string> documentsDirectory() {
  const auto home = homeDirectory();
  std::optional<fs::path> config = absoluteFromEnv("XDG_CONFIG_HOME");
  if (!config && home) config = *home / ".config";
  if (!config) return fail(std::string(kUnknownPath));

  std::ifstream file(*config / "user-dirs.dirs");
  std::optional<std::string> value;
  for (std::string line; std::getline(file, line);) {
    if (auto entry = documentsEntry(line)) value = entry;  // the last definition wins
  }
  if (!value) return fail(std::string(kUnknownPath));

  constexpr std::string_view kHomePrefix = "$HOME";
  // The expansion is a plain string join: with HOME at /h, `$HOME/Documents` becomes /h/Documents.
  if (value->starts_with(kHomePrefix)) {
    if (!home) return fail(std::string(kUnknownPath));
    return fs::path(home->string() + value->substr(kHomePrefix.size()));
  }
  // Any value that is not $HOME-based must be absolute.
  if (value->empty() || value->front() != '/') return fail(std::string(kUnknownPath));
  return fs::path(*value);
}

}  // namespace pawnforge::desktop
