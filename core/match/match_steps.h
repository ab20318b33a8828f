// A timed game's steps, shared by the bot match in the page and the room server: a move, the
// clock's flag, a takeback and a resignation. Each takes the game as it stands and `now`, and
// answers the new state; nothing here reads a clock.
#pragma once

#include <optional>
#include <string_view>

#include "chess/game_tree.h"
#include "match/game_end.h"
#include "match/match_clock.h"

namespace pawnforge::match {

struct MatchState {
  ClockState clocks;
  int incrementSeconds = 0;
  std::optional<GameEnd> end;  // set once the game is over
  friend bool operator==(const MatchState&, const MatchState&) = default;
};

// A new game: both clocks on `initialSeconds` (none when 0), nothing ended.
MatchState startMatch(int initialSeconds, int incrementSeconds, Millis now);

// The side whose clock runs now, if any.
std::optional<chess::Color> runningSide(const chess::GameTree& tree, const MatchState& state);

struct MoveStep {
  const chess::GameNode* node = nullptr;  // the move played; null when it was not
  MatchState state;
};

// The side to move plays `uci` at `now`. A fallen flag is judged first: the game ends on time
// and the move is not played. An illegal move or an ended game changes nothing. Otherwise the
// mover's clock is charged and credited its increment, and the new position is judged.
MoveStep playMove(chess::GameTree& tree, const MatchState& state, std::string_view uci, Millis now);

// The game ended on time when the running side's flag has fallen at `now`; else unchanged.
MatchState judgeClock(const chess::GameTree& tree, const MatchState& state, Millis now);

// `player` takes back: one move, and one more when it is then not `player`'s turn (never past
// the root); the moves after the new position are dropped. The side that was running is
// charged up to `now`. Unchanged when the game has ended or no move was played.
MatchState takeBack(chess::GameTree& tree, const MatchState& state, chess::Color player, Millis now);

// `player` resigns at `now` (ignored once the game has ended); the clocks stop.
MatchState resign(const chess::GameTree& tree, const MatchState& state, chess::Color player, Millis now);

}  // namespace pawnforge::match
