// The installation's identifier sent to the Pawnforge server: 24 lower-case hexadecimal digits
// (12 random bytes). A stored value of any other form is replaced by a new one.
#pragma once

#include <cstddef>
#include <string_view>

namespace pawnforge::library {

inline constexpr std::size_t kClientIdLength = 24;

bool isClientId(std::string_view text);

}  // namespace pawnforge::library
