/*
 * Finds embedded assets by request path and inflates their Brotli data into a buffer of the
 * asset's recorded original size.
 */
#include "asset_catalog.h"

#include <brotli/decode.h>


namespace pawnforge::desktop {

const EmbeddedAsset* findAsset(std::string_view requestPath) {
  while (requestPath.starts_with('/')) requestPath.remove_prefix(1);
  if (requestPath.empty()) requestPath = "index.html";
  for (const EmbeddedAsset& asset : embeddedAssets()) {
    // An entry whose compressed pointer is null never matches.
    if (asset.compressed && asset.path == requestPath) return &asset;
  }
  return nullptr;
}

Result<std::string, std::string> decompressAsset(const EmbeddedAsset& asset) {
  std::string out(asset.size, '\0');
  size_t outSize = out.size();
  const auto status = BrotliDecoderDecompress(asset.compressedSize, asset.compressed, &outSize,
                                              reinterpret_cast<uint8_t*>(out.data()));
  // Decoding fails if the data would overflow the preallocated buffer, and the size comparison
  // catches a result that comes out shorter.
  if (status != BROTLI_DECODER_RESULT_SUCCESS || outSize != asset.size) {
    return fail("corrupt embedded asset: " + std::string(asset.path));
  }
  return out;
}

}  // namespace pawnforge::desktop
