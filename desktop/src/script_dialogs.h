// The page's alert, confirm and prompt answered by the shell with its own French dialog, titled
// "Pawnforge" (buttons "Annuler" and "OK"), instead of WebKit's default English one titled with
// the page's address.
#pragma once

#include <webkit2/webkit2.h>

namespace pawnforge::desktop {

inline constexpr const char* kDialogTitle = "Pawnforge";
inline constexpr const char* kCancelLabel = "Annuler";
inline constexpr const char* kOkLabel = "OK";

// Connects the view's "script-dialog" signal.
void answerScriptDialogs(WebKitWebView* view);

}  // namespace pawnforge::desktop
