/*
 * Applies client actions to a Room: seating, moves, resignation, rematch votes and flag checks.
 * Each action answers a French refusal text, or nullopt once applied. Room status is derived from
 * the seats and the match end rather than stored, and each step that changes the game updates
 * lastChange. Game rules go through the match steps. This layer adds seat ownership, turn checks,
 * and the order of checks that decides which answer a player gets.
 */
#include "online/room_game.h"

#include <algorithm>

namespace pawnforge::online {
namespace {

using chess::Color;

// Wraps a text as a refusal, so every branch returns the same optional type.
std::optional<std::string> refused(std::string text) { return text; }

void startGame(Room& room, match::Millis now) {
  room.tree = *chess::GameTree::create();
  room.match = match::startMatch(room.initialSeconds, room.incrementSeconds, now);
  // Clearing the votes means the next rematch again needs both players.
  room.rematchVotes = {false, false};
}

}  // namespace

RoomStatus roomStatus(const Room& room) {
  if (room.match.end) return RoomStatus::Finished;
  // The end is checked first, so a finished room with an empty seat still reads as finished.
  return room.seats[0] && room.seats[1] ? RoomStatus::Active : RoomStatus::Waiting;
}

std::string_view statusName(RoomStatus status) {
  switch (status) {
    case RoomStatus::Waiting: return "waiting";
    case RoomStatus::Active: return "active";
    case RoomStatus::Finished: return "finished";
  }
  // Reached only for a value outside the enum.
  return "waiting";
}

Room openRoom(std::string code, std::string gameId, const CreateRoom& request, double coin, match::Millis now) {
  Room room;
  room.code = std::move(code);
  room.gameId = std::move(gameId);
  room.initialSeconds = request.initialSeconds;
  room.incrementSeconds = request.incrementSeconds;
  // For Random, the coin decides: 0.3 seats the creator as White, and 0.7 as Black.
  const Color creator = request.preferredColor == PreferredColor::White   ? Color::White
                        : request.preferredColor == PreferredColor::Black ? Color::Black
                        : coin < 0.5                                      ? Color::White
                                                                          : Color::Black;
  room.seats[chess::index(creator)] =
      Seat{request.who.sessionId, request.who.clientId, request.who.playerName, request.who.profile};
  startGame(room, now);
  room.lastChange = now;
  return room;
}

std::optional<Color> seatOf(const Room& room, std::string_view sessionId, std::string_view clientId) {
  for (Color side : {Color::White, Color::Black}) {
    const auto& seat = room.seats[chess::index(side)];
    if (seat && seat->sessionId == sessionId && seat->clientId == clientId) return side;
  }
  return std::nullopt;
}

std::optional<Color> takeSeat(Room& room, const Identity& who, match::Millis now) {
  // A returning pair gets its own seat back before any free seat is looked at, so reconnecting
  // never takes the other seat.
  if (auto own = seatOf(room, who.sessionId, who.clientId)) {
    auto& seat = *room.seats[chess::index(*own)];
    seat.name = who.playerName;
    seat.profile = who.profile;
    return own;
  }
  for (Color side : {Color::White, Color::Black}) {
    auto& seat = room.seats[chess::index(side)];
    if (seat) continue;
    // Filling a seat also restarts the match with the room's time control, clearing any end; the
    // tree is kept as it stands.
    seat = Seat{who.sessionId, who.clientId, who.playerName, who.profile};
    // The clocks start from the moment both players are there (they run from the first move).
    room.match = match::startMatch(room.initialSeconds, room.incrementSeconds, now);
    room.lastChange = now;
    return side;
  }
  return std::nullopt;
}

std::optional<std::string> playRoomMove(Room& room, Color seat, std::string_view uci, match::Millis now) {
  switch (roomStatus(room)) {
    case RoomStatus::Waiting: return refused("La partie n'a pas commencé : ton adversaire n'est pas encore là.");
    case RoomStatus::Finished: return refused("La partie est terminée.");
    case RoomStatus::Active: break;
  }
  // An out-of-turn request first gets a chance to end the game on time, so the sender learns of
  // the fallen flag rather than of a turn error.
  if (room.tree.turn() != seat) {
    // A flag that fell is the news here, not the turn.
    if (judgeRoomClock(room, now)) return std::nullopt;
    return refused("Ce n'est pas ton tour.");
  }
  auto step = match::playMove(room.tree, room.match, uci, now);
  // A null node with an end set means playMove ended the game on time, which is applied. Only a
  // null node with no end is an illegal move.
  if (!step.node && !step.state.end) return refused("Coup illégal : " + std::string(uci) + ".");
  room.match = step.state;
  room.lastChange = now;
  return std::nullopt;
}

std::optional<std::string> resignRoom(Room& room, Color seat, match::Millis now) {
  if (roomStatus(room) != RoomStatus::Active) {
    return refused(room.match.end ? "La partie est terminée." : "La partie n'a pas commencé : il n'y a rien à abandonner.");
  }
  // A flag that already fell comes first: the game ends on time, the resignation is dropped, and
  // the answer still reads as applied.
  if (judgeRoomClock(room, now)) return std::nullopt;
  room.match = match::resign(room.tree, room.match, seat, now);
  room.lastChange = now;
  return std::nullopt;
}

std::optional<std::string> voteRematch(Room& room, Color seat, std::string nextGameId, match::Millis now) {
  if (roomStatus(room) != RoomStatus::Finished) {
    return refused("La revanche se propose une fois la partie terminée.");
  }
  room.rematchVotes[chess::index(seat)] = true;
  room.lastChange = now;
  // The first vote is stored and answered as applied; only the second vote starts the new game.
  if (!room.rematchVotes[0] || !room.rematchVotes[1]) return std::nullopt;
  // Swapping the seats gives each player the other colour in the new game.
  std::swap(room.seats[0], room.seats[1]);
  room.gameId = std::move(nextGameId);
  startGame(room, now);
  return std::nullopt;
}

bool judgeRoomClock(Room& room, match::Millis now) {
  // An ended game is left untouched and reported as unchanged, so a late check does not move
  // lastChange.
  if (room.match.end) return false;
  room.match = match::judgeClock(room.tree, room.match, now);
  if (!room.match.end) return false;
  room.lastChange = now;
  return true;
}

std::optional<match::Millis> untilRoomFlag(const Room& room, match::Millis now) {
  return match::untilFlag(room.match.clocks, match::runningSide(room.tree, room.match), now);
}

std::optional<match::Millis> untilEarliestFlag(const Room& room, match::Millis now) {
  const auto running = match::runningSide(room.tree, room.match);
  const auto left = match::untilFlag(room.match.clocks, running, now);
  if (!left) return std::nullopt;
  // The waiting side is read as not running, which gives its full base. Example: 5000 left on the
  // running side and 3000 on the waiting side answers 3000.
  const auto waiting = match::remaining(room.match.clocks, chess::opposite(*running), false, now);
  return waiting ? std::min(*left, *waiting) : *left;
}

std::optional<std::string> replayMoves(Room& room, const std::vector<std::string>& uciMoves) {
  // Each call starts from a fresh tree; room.match is not touched. On a failing move, the moves
  // before it stay played.
  room.tree = *chess::GameTree::create();
  for (const auto& uci : uciMoves) {
    if (!room.tree.playUci(uci)) return "coup illisible : " + uci;
  }
  return std::nullopt;
}

}  // namespace pawnforge::online
