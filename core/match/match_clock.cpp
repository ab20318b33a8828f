/*
 * Keeps each side's remaining time as a base in milliseconds, with one shared syncedAt stamp for
 * both sides. A clock's reading is derived by charging the running side for the time since that
 * stamp. Every function returns a new ClockState and never changes its input. afterMove and
 * stopped fold the elapsed time into the base and move the stamp to now. The caller supplies which
 * side runs, and runningSide works that out from the game tree.
 */
#include "match/match_clock.h"

#include <algorithm>

namespace pawnforge::match {
namespace {

// Gives a reference to the side's field, so one expression can both read and assign that side's
// base.
std::optional<Millis>& baseOf(ClockState& clocks, chess::Color side) {
  return side == chess::Color::White ? clocks.whiteMs : clocks.blackMs;
}

const std::optional<Millis>& baseOf(const ClockState& clocks, chess::Color side) {
  return side == chess::Color::White ? clocks.whiteMs : clocks.blackMs;
}

}  // namespace

ClockState startClocks(int initialSeconds, Millis now) {
  ClockState clocks;
  // Example: 300 seconds gives 300000 ms to both sides. 0 or less leaves both optionals empty,
  // which hasClock reads as an untimed game.
  if (initialSeconds > 0) clocks.whiteMs = clocks.blackMs = Millis{initialSeconds} * 1000;
  clocks.syncedAt = now;
  return clocks;
}

bool hasClock(const ClockState& clocks) { return clocks.whiteMs.has_value() && clocks.blackMs.has_value(); }

Millis remainingAt(Millis baseMs, Millis baseAt, bool running, Millis now) {
  // A clock that went backwards charges nothing rather than giving time back.
  const Millis spent = running ? std::max<Millis>(0, now - baseAt) : 0;
  // Example: a base of 60000 stamped at 1000, running, read at now 61500, spends 60500 and shows 0
  // rather than -500.
  return std::max<Millis>(0, baseMs - spent);
}

std::optional<Millis> remaining(const ClockState& clocks, chess::Color side, bool running, Millis now) {
  const auto& base = baseOf(clocks, side);
  if (!base) return std::nullopt;
  return remainingAt(*base, clocks.syncedAt, running, now);
}

std::optional<chess::Color> runningSide(const chess::GameTree& tree, const ClockState& clocks, bool ended) {
  // The root node has no parentId, so no clock runs before the first move and the first mover is
  // never charged.
  if (ended || !hasClock(clocks) || !tree.current().parentId) return std::nullopt;
  return tree.turn();
}

ClockState afterMove(const ClockState& clocks, chess::Color mover, bool moverWasRunning, int incrementSeconds,
                     Millis now) {
  ClockState next = clocks;
  next.syncedAt = now;
  if (!hasClock(clocks)) return next;
  // hasClock has just confirmed both bases, so remaining returns a value here.
  const Millis left = *remaining(clocks, mover, moverWasRunning, now);
  // Example: 12000 left with an increment of 2 gives 14000. A negative increment counts as 0.
  baseOf(next, mover) = left + Millis{std::max(0, incrementSeconds)} * 1000;
  return next;
}

ClockState stopped(const ClockState& clocks, std::optional<chess::Color> running, Millis now) {
  if (!hasClock(clocks) || !running) return clocks;
  ClockState next = clocks;
  // Only the running side's base needs the elapsed time folded in. The idle side's base is already
  // exact, so moving syncedAt to now keeps both right.
  baseOf(next, *running) = *remaining(clocks, *running, true, now);
  next.syncedAt = now;
  return next;
}

std::optional<Millis> untilFlag(const ClockState& clocks, std::optional<chess::Color> running, Millis now) {
  if (!hasClock(clocks) || !running) return std::nullopt;
  return remaining(clocks, *running, true, now);
}

}  // namespace pawnforge::match
