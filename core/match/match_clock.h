// The clocks of a timed game. Remaining times are kept with the moment they were last set
// (`syncedAt`); the side whose clock runs is charged the time since then. Times are
// milliseconds on whatever clock the caller passes in as `now`, always the same one.
#pragma once

#include <cstdint>
#include <optional>

#include "chess/game_tree.h"
#include "chess/types.h"

namespace pawnforge::match {

using Millis = std::int64_t;

struct ClockState {
  std::optional<Millis> whiteMs;  // both empty when the game has no clock
  std::optional<Millis> blackMs;
  Millis syncedAt = 0;
  friend bool operator==(const ClockState&, const ClockState&) = default;
};

// Both sides on `initialSeconds`; no clock at all when it is 0 or less.
ClockState startClocks(int initialSeconds, Millis now);

bool hasClock(const ClockState& clocks);

// What a clock shows at `now`: `baseMs` less the time since `baseAt` while it runs; never below 0.
Millis remainingAt(Millis baseMs, Millis baseAt, bool running, Millis now);

// `side`'s time at `now`, or nothing without a clock.
std::optional<Millis> remaining(const ClockState& clocks, chess::Color side, bool running, Millis now);

// The side whose clock runs: the side to move, once the tree has a move before the cursor and
// until the game has ended. Nothing without a clock.
std::optional<chess::Color> runningSide(const chess::GameTree& tree, const ClockState& clocks, bool ended);

// The clocks after `mover` moved at `now`: its time less what the move took (nothing when its
// clock was not running, as for the first move) plus the increment. The flag is judged before.
ClockState afterMove(const ClockState& clocks, chess::Color mover, bool moverWasRunning, int incrementSeconds,
                     Millis now);

// The clocks stopped at `now`: the running side's time becomes what it has left.
ClockState stopped(const ClockState& clocks, std::optional<chess::Color> running, Millis now);

// Milliseconds until the running side's flag falls, or nothing when no clock runs.
std::optional<Millis> untilFlag(const ClockState& clocks, std::optional<chess::Color> running, Millis now);

}  // namespace pawnforge::match
