// One room's game as the server judges it: two seats held by (sessionId, clientId) pairs, the
// game tree, the clocks and endings of the match module, and the rematch votes. Each step takes
// `now` (milliseconds on the server's clock) and answers an error text in French, or nothing
// when it was applied; nothing here reads a clock or a random source.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "chess/game_tree.h"
#include "match/match_steps.h"
#include "online/room_protocol.h"

namespace pawnforge::online {

struct Seat {
  std::string sessionId;
  std::string clientId;
  std::string name;
  std::optional<PlayerProfile> profile;
};

enum class RoomStatus { Waiting, Active, Finished };

struct Room {
  std::string code;
  std::string gameId;
  int initialSeconds = 300;
  int incrementSeconds = 2;
  std::array<std::optional<Seat>, 2> seats;  // indexed by chess::index(Color)
  chess::GameTree tree = *chess::GameTree::create();
  match::MatchState match;
  std::array<bool, 2> rematchVotes{false, false};
  match::Millis lastChange = 0;  // for removing rooms nobody plays in any more
};

// "waiting" until both seats are taken, "active" while the game runs, "finished" once it ended.
RoomStatus roomStatus(const Room& room);
std::string_view statusName(RoomStatus status);

// A new room with its creator seated: the preferred colour, or the colour `coin` (in [0, 1))
// picks when the creator leaves it to chance.
Room openRoom(std::string code, std::string gameId, const CreateRoom& request, double coin, match::Millis now);

// The seat held by this pair, if any.
std::optional<chess::Color> seatOf(const Room& room, std::string_view sessionId, std::string_view clientId);

// The seat this joiner gets: its own seat back, else a free seat, else none (a spectator).
// A returning player's name and profile are refreshed.
std::optional<chess::Color> takeSeat(Room& room, const Identity& who, match::Millis now);

// `seat` plays `uci`. Refused while the room waits, once the game has ended, out of turn and
// for an illegal move; a flag that fell before the move ends the game on time instead (answered
// as applied: the room changed).
std::optional<std::string> playRoomMove(Room& room, chess::Color seat, std::string_view uci, match::Millis now);

// `seat` resigns; refused unless the game runs.
std::optional<std::string> resignRoom(Room& room, chess::Color seat, match::Millis now);

// `seat` votes for a rematch; refused unless the game has ended. When both seats have voted, a
// new game starts under `nextGameId` with the colours swapped.
std::optional<std::string> voteRematch(Room& room, chess::Color seat, std::string nextGameId, match::Millis now);

// Ends the game on time when the running side's flag has fallen; true when the room changed.
bool judgeRoomClock(Room& room, match::Millis now);

// Milliseconds until the running side's flag falls, or nothing when no clock runs.
std::optional<match::Millis> untilRoomFlag(const Room& room, match::Millis now);

// Milliseconds until the first moment either flag could fall (the waiting side's clock starts
// with the next move, from where it stands), or nothing when no clock runs. No later move brings
// a flag before it, so a timer set for it stays good for the rest of the game.
std::optional<match::Millis> untilEarliestFlag(const Room& room, match::Millis now);

// A room rebuilt from its moves, with its match state as it was kept; fails when a move no
// longer plays.
std::optional<std::string> replayMoves(Room& room, const std::vector<std::string>& uciMoves);

}  // namespace pawnforge::online
