// Making outside text safe to hand on: invalid UTF-8 sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::chess {

std::string toValidUtf8(std::string_view text);

inline bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace pawnforge::chess
