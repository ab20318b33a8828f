/*
 * Maps a request target onto a regular file under the canonical web root. The path part is
 * percent-decoded and split into segments: empty and "." segments are dropped, and ".." or a
 * backslash is refused. The file is then checked on disk and made canonical, so a symbolic link
 * leading out of the root is refused. The result carries a MIME type taken from the file name and
 * a cache policy that makes hashed files under assets long-lived.
 */
#include "server/static_files.h"

#include <optional>
#include <vector>

#include "native/mime_types.h"

namespace pawnforge::server {

namespace fs = std::filesystem;

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Compares whole path elements, not characters, so /srv/web2 is not counted as inside /srv/web.
bool isInside(const fs::path& root, const fs::path& candidate) {
  auto r = root.begin();
  auto c = candidate.begin();
  for (; r != root.end(); ++r, ++c)
    if (c == candidate.end() || *r != *c) return false;
  return true;
}

// Bundlers name immutable assets with a content hash (app-3f9a1c2b.js): a stem ending in a
// token of at least 8 letters or digits after '-' or '.', either hexadecimal or with a digit
// among them.
bool hasContentHash(std::string_view fileName) {
  // With no dot, rfind gives npos and substr keeps the whole name as the stem.
  const auto dot = fileName.rfind('.');
  const std::string_view stem = fileName.substr(0, dot);
  const auto separator = stem.find_last_of("-.");
  if (separator == std::string_view::npos) return false;
  const std::string_view token = stem.substr(separator + 1);
  if (token.size() < 8) return false;
  bool digit = false;
  bool hex = true;
  for (char c : token) {
    const bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
    if (!alnum) return false;
    digit = digit || (c >= '0' && c <= '9');
    hex = hex && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
  }
  // app-3f9a1c2b.js gives the token 3f9a1c2b: eight lowercase hex characters, so true.
  // app-abcdefgh.js has no digit and 'g' is not hex, so false. An underscore passes the character
  // check but clears `hex`.
  return digit || hex;
}

}  // namespace

std::optional<std::string> percentDecode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    if (c == '%') {
      // A '%' needs two characters after it: "%4" at the end of the text fails (i + 2 == size).
      if (i + 2 >= text.size()) return std::nullopt;
      const int high = hexValue(text[i + 1]);
      const int low = hexValue(text[i + 2]);
      if (high < 0 || low < 0) return std::nullopt;
      c = static_cast<char>(high * 16 + low);
      i += 2;
    }
    // A NUL is refused whether it was written literally or decoded from %00.
    if (c == '\0') return std::nullopt;
    out.push_back(c);
  }
  return out;
}

Result<StaticFile, unsigned> resolveStaticFile(const fs::path& webRoot, std::string_view target) {
  // The query and fragment are cut off before decoding, so an escaped %3F stays part of the path.
  const std::string_view rawPath = target.substr(0, target.find_first_of("?#"));
  if (rawPath.empty() || rawPath.front() != '/') return fail(400u);
  auto decoded = percentDecode(rawPath);
  if (!decoded) return fail(400u);

  // Segments are checked after decoding, so "%2e%2e" counts as "..".
  std::vector<std::string_view> segments;
  std::string_view rest = *decoded;
  while (!rest.empty()) {
    const auto slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
    if (segment.empty() || segment == ".") continue;
    if (segment == ".." || segment.find('\\') != std::string_view::npos) return fail(404u);
    segments.push_back(segment);
  }

  fs::path relative;
  for (auto segment : segments) relative /= fs::path(std::string(segment));
  // A target with no segments left, such as "/" or "/./", serves index.html.
  if (segments.empty()) relative = "index.html";

  std::error_code error;
  const fs::path candidate = webRoot / relative;
  const auto status = fs::status(candidate, error);
  // status follows symbolic links. Directories and missing files both give 404, so no listing is
  // ever produced.
  if (error || !fs::is_regular_file(status)) return fail(404u);
  const fs::path real = fs::canonical(candidate, error);
  if (error) return fail(404u);
  // 403 is given only when the canonical path has left the root through a link.
  if (!isInside(webRoot, real)) return fail(403u);

  StaticFile file;
  file.path = real;
  const std::string name = relative.filename().string();
  file.contentType = std::string(native::mimeTypeFor(name));
  // Only files directly or deeply under a top-level "assets" segment with a hash-like name are
  // cached for a year; everything else is revalidated.
  const bool hashedAsset = !segments.empty() && segments.front() == "assets" && hasContentHash(name);
  file.cacheControl = hashedAsset ? "public, max-age=31536000, immutable" : "no-cache";
  return file;
}

}  // namespace pawnforge::server
