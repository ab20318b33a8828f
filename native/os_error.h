// The operating system's own wording for an errno value, as users see it elsewhere.
#pragma once

#include <string>

namespace pawnforge::native {

std::string osErrorText(int errorNumber);

}  // namespace pawnforge::native
