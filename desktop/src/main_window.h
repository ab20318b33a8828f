// The one window: title, sizes and icons fixed at build time, holding the web view.
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "app_context.h"

namespace pawnforge::desktop {

inline constexpr const char* kWindowTitle = "Pawnforge — Chess Studio & AI Lab";
inline constexpr int kInitialWidth = 1400;
inline constexpr int kInitialHeight = 880;
inline constexpr int kMinimumWidth = 1024;
inline constexpr int kMinimumHeight = 700;

// Creates the window `main` around `view`, shown and focused. Closing it quits the main loop.
GtkWidget* createMainWindow(WebKitWebView* view, const AppContext& context);

}  // namespace pawnforge::desktop
