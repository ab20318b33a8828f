#include "asset_catalog.h"

#include <brotli/decode.h>

#include <array>
#include <utility>

namespace pawnforge::desktop {

const EmbeddedAsset* findAsset(std::string_view requestPath) {
  while (requestPath.starts_with('/')) requestPath.remove_prefix(1);
  if (requestPath.empty()) requestPath = "index.html";
  for (const EmbeddedAsset& asset : embeddedAssets()) {
    if (asset.compressed && asset.path == requestPath) return &asset;
  }
  return nullptr;
}

Result<std::string, std::string> decompressAsset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  size_t outSize = out.size();
  const auto status = BrotliDecoderDecompress(asset.compressedSize, asset.compressed, &outSize,
                                              reinterpret_cast<uint8_t*>(out.data()));
  if (status != BROTLI_DECODER_RESULT_SUCCESS || outSize != asset.size) {
    return fail("corrupt embedded asset: " + std::string(asset.path));
  }
  return out;
}

std::string_view mimeTypeFor(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kTypes{{
      {".html", "text/html"},
      {".js", "text/javascript"},
      {".mjs", "text/javascript"},
      {".css", "text/css"},
      {".wasm", "application/wasm"},
      {".json", "application/json"},
      {".png", "image/png"},
      {".svg", "image/svg+xml"},
      {".ico", "image/x-icon"},
      {".webp", "image/webp"},
      {".woff2", "font/woff2"},
      {".woff", "font/woff"},
      {".txt", "text/plain"},
      {".map", "application/json"},
  }};
  for (const auto& [extension, type] : kTypes) {
    if (path.ends_with(extension)) return type;
  }
  return "application/octet-stream";
}

}  // namespace pawnforge::desktop
