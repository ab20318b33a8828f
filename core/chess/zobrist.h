// Position keys: equal positions (pieces, side to move, castling rights, a legal en-passant
// capture) get equal keys, so repetitions are counted by comparing 64-bit numbers.
#pragma once

#include <cstdint>

#include "chess/position.h"

namespace pawnforge::chess {

using PositionKey = std::uint64_t;

// The key of `pos`; the move counters do not enter it.
PositionKey positionKey(const Position& pos);

}  // namespace pawnforge::chess
