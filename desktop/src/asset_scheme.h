// Serves the embedded page under pawnforge://localhost/ to the web view.
#pragma once

#include <webkit2/webkit2.h>

namespace pawnforge::desktop {

inline constexpr const char* kAssetScheme = "pawnforge";
inline constexpr const char* kAppOrigin = "pawnforge://localhost";
inline constexpr const char* kStartPage = "pawnforge://localhost/index.html";

// Registers the scheme on `context` and marks it secure and CORS-enabled, so the page is a
// secure context and its ES modules may load their WebAssembly.
void registerAssetScheme(WebKitWebContext* context);

}  // namespace pawnforge::desktop
