// Making outside text safe to hand on: invalid UTF-8 sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::chess {

std::string toValidUtf8(std::string_view text);

}  // namespace pawnforge::chess
