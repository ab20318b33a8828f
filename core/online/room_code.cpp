/*
 * Builds room codes and game ids by drawing each character from a fixed alphabet with a uniform
 * source that the caller passes in.
 */
#include "online/room_code.h"

#include <algorithm>

namespace pawnforge::online {
namespace {

std::size_t draw(const UniformSource& random, std::size_t size) {
  // Scales a draw in [0, 1) to an index. The min keeps a draw of exactly 1.0 on the last character
  // instead of one past the end.
  return std::min(size - 1, static_cast<std::size_t>(random() * static_cast<double>(size)));
}

}  // namespace

std::string makeRoomCode(const UniformSource& random) {
  std::string code = "PF-";
  for (std::size_t i = 0; i < kRoomCodeLength; ++i) code += kRoomCodeAlphabet[draw(random, kRoomCodeAlphabet.size())];
  return code;
}

std::string makeGameId(const UniformSource& random) {
  static constexpr std::string_view kHex = "0123456789abcdef";
  std::string id;
  for (int i = 0; i < 16; ++i) id += kHex[draw(random, kHex.size())];
  return id;
}

}  // namespace pawnforge::online
