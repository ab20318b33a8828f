// Which file of the web mirror a request target names: decoded, confined to the web root (no
// "..", no symbolic link leading out), never a directory listing.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "chess/result.h"

namespace pawnforge::server {

struct StaticFile {
  std::filesystem::path path;
  std::string contentType;
  std::string cacheControl;
};

// `webRoot` must be canonical. The query string is ignored, so "/?room=CODE" is the page too.
// Fails with an HTTP status: 400 for a malformed target, 403 for a file reached through a
// link leading out of the root, 404 for anything else not served.
Result<StaticFile, unsigned> resolveStaticFile(const std::filesystem::path& webRoot, std::string_view target);

// Decodes %XX escapes; fails on a malformed escape or a decoded NUL.
std::optional<std::string> percentDecode(std::string_view text);

}  // namespace pawnforge::server
