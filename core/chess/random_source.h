// Randomness is passed into the core: drivers seed it from the platform, tests fix it.
#pragma once

#include <functional>

namespace pawnforge {

// Uniform in [0, 1).
using UniformSource = std::function<double()>;

}  // namespace pawnforge
