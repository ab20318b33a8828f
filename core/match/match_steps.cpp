/*
 * Runs a timed game step by step over a GameTree and a MatchState, and leaves the time arithmetic
 * to the clock functions. Each step returns a new MatchState; only playMove and takeBack change
 * the tree. playMove judges the flag before it accepts a move. Every ending stops the clocks, so
 * later readings show the times where they froze.
 */
#include "match/match_steps.h"

namespace pawnforge::match {
namespace {

MatchState ended(const chess::GameTree& tree, const MatchState& state, GameEnd end, Millis now) {
  MatchState next = state;
  // runningSide is asked while end is still unset. Once end is set, no side counts as running and
  // nothing would be charged.
  next.clocks = stopped(state.clocks, runningSide(tree, state), now);
  next.end = end;
  return next;
}

}  // namespace

MatchState startMatch(int initialSeconds, int incrementSeconds, Millis now) {
  MatchState state;
  state.clocks = startClocks(initialSeconds, now);
  state.incrementSeconds = incrementSeconds;
  return state;
}

std::optional<chess::Color> runningSide(const chess::GameTree& tree, const MatchState& state) {
  return runningSide(tree, state.clocks, state.end.has_value());
}

MatchState judgeClock(const chess::GameTree& tree, const MatchState& state, Millis now) {
  const auto running = runningSide(tree, state);
  const auto left = untilFlag(state.clocks, running, now);
  // Without a clock, or with time left, the state is kept. remainingAt clamps at 0, so a reading
  // of exactly 0 is the fallen flag.
  if (!left || *left > 0) return state;
  return ended(tree, state, flagFell(tree, *running), now);
}

MoveStep playMove(chess::GameTree& tree, const MatchState& state, std::string_view uci, Millis now) {
  if (state.end) return {nullptr, state};
  MatchState judged = judgeClock(tree, state, now);
  // The judged state, with its clocks already stopped, is returned, and the move is never tried.
  if (judged.end) return {nullptr, judged};

  const chess::Color mover = tree.turn();
  // Read before playUci changes the turn. It is false only before the first move, so that move
  // costs its mover nothing.
  const bool moverWasRunning = runningSide(tree, state).has_value();
  const chess::GameNode* node = tree.playUci(uci);
  // judged equals state at this point, because judgeClock only changes a state it ends.
  if (!node) return {nullptr, state};

  MatchState next = state;
  next.clocks = afterMove(state.clocks, mover, moverWasRunning, state.incrementSeconds, now);
  next.end = judgePosition(tree);
  return {node, next};
}

MatchState takeBack(chess::GameTree& tree, const MatchState& state, chess::Color player, Millis now) {
  if (state.end || !tree.current().parentId) return state;
  MatchState next = state;
  next.clocks = stopped(state.clocks, runningSide(tree, state), now);
  next.clocks.syncedAt = now;
  tree.goBack();
  // Example: White takes back after Black replied. The first goBack lands on Black's turn, so a
  // second one reaches White's turn, unless the root came first.
  if (tree.turn() != player && tree.current().parentId) tree.goBack();
  // Dropping the undone moves makes the next move start a fresh line from here.
  tree.setChildren(tree.current().id, {});
  return next;
}

MatchState resign(const chess::GameTree& tree, const MatchState& state, chess::Color player, Millis now) {
  if (state.end) return state;
  return ended(tree, state, resignation(player), now);
}

}  // namespace pawnforge::match
