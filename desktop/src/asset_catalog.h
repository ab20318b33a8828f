// Looking up embedded files by the path of a request and decompressing them on demand.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/result.h"
#include "embedded_assets.h"

namespace pawnforge::desktop {

// The asset answering a request path ("/" and "" mean "/index.html"); nothing when unknown.
const EmbeddedAsset* findAsset(std::string_view requestPath);

// The original bytes of an asset.
Result<std::string, std::string> decompressAsset(const EmbeddedAsset& asset);

}  // namespace pawnforge::desktop
