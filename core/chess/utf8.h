// Making outside text safe to hand on: invalid UTF-8 sequences become U+FFFD.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::chess {

std::string toValidUtf8(std::string_view text);

// Characters (code points) of a UTF-8 text: every byte that does not continue a sequence.
inline std::size_t countCodePoints(std::string_view text) {
  std::size_t count = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

inline bool isAscii(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

}  // namespace pawnforge::chess
