/*
 * Builds the start-up context for the window: the page address to load and the bytes of two window
 * icons. Both come from embedded assets, and the first missing or unreadable asset ends the build
 * with an error text. Dev-server builds point at a local address instead of the embedded page.
 */
#include "app_context.h"

#include "asset_catalog.h"
#include "asset_scheme.h"

namespace pawnforge::desktop {

Result<AppContext, std::string> buildAppContext() {
  AppContext context;
#ifdef PAWNFORGE_DEV_SERVER
  context.startUri = "http://127.0.0.1:4101/";
#else
  const EmbeddedAsset* page = findAsset("/index.html");
  if (!page) return fail(std::string("the embedded assets have no index.html"));
  // The page is decompressed only to prove it is readable; its bytes are discarded.
  if (auto html = decompressAsset(*page); !html) return fail(html.error());
  context.startUri = kStartPage;
#endif
  // The icons are pushed smallest first, matching the order the context promises.
  for (const char* name : {"icons/128x128.png", "icons/128x128@2x.png"}) {
    const EmbeddedAsset* icon = findAsset(name);
    if (!icon) return fail("missing embedded icon " + std::string(name));
    auto bytes = decompressAsset(*icon);
    if (!bytes) return fail(bytes.error());
    context.iconImages.push_back(std::move(*bytes));
  }
  return context;
}

}  // namespace pawnforge::desktop
