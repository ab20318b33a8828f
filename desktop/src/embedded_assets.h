// The page and its files, compiled into the executable brotli-compressed.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace pawnforge::desktop {

struct EmbeddedAsset {
  std::string_view path;  // relative, e.g. "index.html", "assets/app.js"
  const unsigned char* compressed;
  size_t compressedSize;
  size_t size;  // once decompressed
};

// Defined by the generated source of the build step.
std::span<const EmbeddedAsset> embeddedAssets();

}  // namespace pawnforge::desktop
