// The marker object window.__PAWNFORGE__ injected into every page, and the channel behind it:
// calls are parsed and checked on the main thread, run on a worker pool, and answered back on
// the main loop.
#pragma once

#include <webkit2/webkit2.h>

#include "commands.h"
#include "service_calls.h"

namespace pawnforge::desktop {

inline constexpr const char* kMessageHandlerName = "pawnforge";

// Injects the marker object and answers its calls with `shell` and `services`, which must
// outlive the manager.
void installPageBridge(WebKitUserContentManager* manager, Shell& shell, Services& services);

}  // namespace pawnforge::desktop
