// Room codes and game ids that a stranger cannot find by trying: "PF-" and six characters from
// an alphabet without look-alikes (no 0/O, 1/I/L), about 887 million codes.
#pragma once

#include <string>

#include "chess/random_source.h"

namespace pawnforge::online {

inline constexpr std::string_view kRoomCodeAlphabet = "ABCDEFGHJKMNPQRSTUVWXYZ23456789";
inline constexpr std::size_t kRoomCodeLength = 6;

// "PF-" and six characters drawn from `random`.
std::string makeRoomCode(const UniformSource& random);

// Sixteen lower-case hexadecimal characters drawn from `random`.
std::string makeGameId(const UniformSource& random);

}  // namespace pawnforge::online
