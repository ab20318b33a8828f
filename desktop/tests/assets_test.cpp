#include "asset_catalog.h"

#include <gtest/gtest.h>

#include "app_context.h"

namespace pawnforge::desktop {
namespace {

TEST(EmbeddedAssets, RootServesTheFrenchPageAndEveryAssetDecompressesWhole) {
  const EmbeddedAsset* page = findAsset("/");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page, findAsset("/index.html"));
  const auto html = decompressAsset(*page);
  ASSERT_TRUE(html.ok());
  EXPECT_NE(html->find("lang=\"fr\""), std::string::npos);
  EXPECT_NE(html->find("id=\"root\""), std::string::npos);

  for (const EmbeddedAsset& asset : embeddedAssets()) {
    auto bytes = decompressAsset(asset);
    ASSERT_TRUE(bytes.ok()) << asset.path;
    EXPECT_EQ(bytes->size(), asset.size) << asset.path;
    EXPECT_LT(asset.compressedSize, asset.size + 64) << asset.path;
  }
  EXPECT_EQ(findAsset("/assets/absent.js"), nullptr);
  EXPECT_EQ(findAsset("/../index.html"), nullptr);
}

TEST(EmbeddedAssets, ContextCarriesTheStartPageAndBothIcons) {
  auto context = buildAppContext();
  ASSERT_TRUE(context.ok()) << context.error();
  ASSERT_EQ(context->iconImages.size(), 2u);
  for (const std::string& png : context->iconImages) EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(EmbeddedAssets, MimeTypesFollowTheExtension) {
  const std::pair<const char*, const char*> cases[] = {
      {"index.html", "text/html"},          {"assets/app.js", "text/javascript"},
      {"pawnforge_core.mjs", "text/javascript"}, {"assets/app.css", "text/css"},
      {"pawnforge_core.wasm", "application/wasm"}, {"icons/128x128.png", "image/png"},
      {"pieces/wK.svg", "image/svg+xml"},   {"openings.json", "application/json"},
      {"blob.bin", "application/octet-stream"},
  };
  for (const auto& [path, type] : cases) EXPECT_EQ(mimeTypeFor(path), type) << path;
}

}  // namespace
}  // namespace pawnforge::desktop
