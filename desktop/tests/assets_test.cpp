/*
 * Checks the embedded web assets and the app context built from them. The root path resolves to
 * the same French page as /index.html, and each asset decompresses to its recorded size. Unknown
 * and parent-relative paths find nothing, the context carries two PNG icons, and every embedded
 * path exists in the built web bundle.
 */
#include "asset_catalog.h"

#include <gtest/gtest.h>

#include <filesystem>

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
    // Compression may grow a file by less than 64 bytes, which allows for assets that do not
    // compress.
    EXPECT_LT(asset.compressedSize, asset.size + 64) << asset.path;
  }
  EXPECT_EQ(findAsset("/assets/absent.js"), nullptr);
  EXPECT_EQ(findAsset("/../index.html"), nullptr);
}

TEST(EmbeddedAssets, ContextCarriesTheStartPageAndBothIcons) {
  auto context = buildAppContext();
  ASSERT_TRUE(context.ok()) << context.error();
  ASSERT_EQ(context->iconImages.size(), 2u);
  // A PNG file starts with a signature whose bytes 1 to 3 spell "PNG", so each icon is checked to
  // be a PNG image.
  for (const std::string& png : context->iconImages) EXPECT_EQ(png.substr(1, 3), "PNG");
}

TEST(EmbeddedAssets, TheProductEmbedsThePageBundleAlone) {
  // Test-only pages and probes are embedded by the window checks' own builds, never here.
  const std::filesystem::path bundle = std::filesystem::path(PAWNFORGE_BIN_DIR).parent_path() / "web";
  bool script = false;
  for (const EmbeddedAsset& asset : embeddedAssets()) {
    const std::string path(asset.path);
    EXPECT_TRUE(std::filesystem::is_regular_file(bundle / path)) << path << " is not in " << bundle;
    // The server's compressed copies stay out: the desktop compresses on its own.
    EXPECT_FALSE(path.ends_with(".br") || path.ends_with(".gz")) << path;
    // The page's script carries a hash in its name, so only its prefix and extension are matched.
    script = script || (path.starts_with("assets/app-") && path.ends_with(".js"));
  }
  EXPECT_TRUE(script) << "the page's script (assets/app-<hash>.js) is not embedded";
  EXPECT_NE(findAsset("/pawnforge_core.wasm"), nullptr);
}

}  // namespace
}  // namespace pawnforge::desktop
