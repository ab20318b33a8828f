// What the window needs before it opens, built off the main thread at start-up.
#pragma once

#include <string>
#include <vector>

#include "chess/result.h"

namespace pawnforge::desktop {

struct AppContext {
  std::string startUri;                  // the page the window loads
  std::vector<std::string> iconImages;   // PNG bytes, smallest first
};

// Checks the embedded page is present and readable and unpacks the window icons.
Result<AppContext, std::string> buildAppContext();

}  // namespace pawnforge::desktop
