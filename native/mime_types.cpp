/*
 * Maps a file name's extension to a content type by searching a fixed table in order, ignoring
 * case, and falls back to application/octet-stream. mediaTypeFor reuses that result and cuts off
 * its parameters.
 */
#include "native/mime_types.h"

#include <array>
#include <cctype>
#include <utility>

namespace pawnforge::native {
namespace {

constexpr std::string_view kUnknown = "application/octet-stream";

constexpr std::array<std::pair<std::string_view, std::string_view>, 20> kTypes{{
    {"html", "text/html; charset=utf-8"},
    {"htm", "text/html; charset=utf-8"},
    {"js", "text/javascript; charset=utf-8"},
    {"mjs", "text/javascript; charset=utf-8"},
    {"css", "text/css; charset=utf-8"},
    {"json", "application/json"},
    {"map", "application/json"},
    {"webmanifest", "application/manifest+json"},
    {"wasm", "application/wasm"},
    {"png", "image/png"},
    {"jpg", "image/jpeg"},
    {"jpeg", "image/jpeg"},
    {"svg", "image/svg+xml"},
    {"ico", "image/x-icon"},
    {"webp", "image/webp"},
    {"woff", "font/woff"},
    {"woff2", "font/woff2"},
    {"ttf", "font/ttf"},
    {"otf", "font/otf"},
    {"txt", "text/plain; charset=utf-8"},
}};

// Only the first argument is lowered, so the table keys must stay lowercase: "PNG" matches the key
// "png", but a key written "Png" could never match.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
  return true;
}

}  // namespace

std::string_view mimeTypeFor(std::string_view fileName) {
  // The last dot decides: "app.min.js" gives "js". A name ending in a dot gives an empty
  // extension, which matches no key.
  const auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos) return kUnknown;
  const std::string_view extension = fileName.substr(dot + 1);
  for (const auto& [ext, type] : kTypes)
    if (sameLetters(extension, ext)) return type;
  return kUnknown;
}

std::string_view mediaTypeFor(std::string_view fileName) {
  const std::string_view type = mimeTypeFor(fileName);
  // find returns npos when there is no ';', and substr then keeps the whole type.
  return type.substr(0, type.find(';'));
}

}  // namespace pawnforge::native
