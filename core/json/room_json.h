// The room protocol on the wire: the reader of client messages (every field checked, each
// refusal a French text the client shows as it stands), the "room_state" and "error" messages,
// and the form a room is kept in by the server's store.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "chess/result.h"
#include "json/records_json.h"
#include "online/room_game.h"
#include "online/room_protocol.h"

namespace pawnforge::records {

// One text frame to a message, or the French reason it is refused.
Result<online::ClientMessage, std::string> readClientMessage(std::string_view text);
// The same through a whole JSON tree, whatever the frame: what the quicker reading of flat
// frames above must always agree with.
Result<online::ClientMessage, std::string> readClientMessageThroughTree(std::string_view text);

Json toJson(const online::PlayerProfile& profile);
Result<online::PlayerProfile, std::string> profileFromJson(const Json& json);

// The whole room as `viewer` sees it (none: a spectator), clocks taken at `now`.
Json roomStateJson(const online::Room& room, std::optional<chess::Color> viewer, match::Millis now);

// The state's two move lists as JSON arrays, kept from one state to the next: after a move only
// that move is appended, where writing them whole walks the game's every node again.
struct RoomMovesText {
  std::string gameId;
  std::string nodeId;  // the node the lists lead to; empty: nothing written yet
  std::string uci;
  std::string san;
};
// Brings `moves` to the room's current node: the move played since appended, else written whole.
void followRoomMoves(RoomMovesText& moves, const online::Room& room);

// The same state as text built once for every recipient: the opening (the object without its
// seat and closing brace) followed by the recipient's ending makes its "room_state" frame.
// `moves` must have followed the room to its current node.
std::string roomStateOpening(const online::Room& room, match::Millis now, const RoomMovesText& moves);
std::string roomStateOpening(const online::Room& room, match::Millis now);
std::string_view roomStateEnding(std::optional<chess::Color> viewer);

// {"type":"error","message":…}
Json roomErrorJson(std::string_view message);

// The room with its seats' identities, as the store keeps it; and back.
Json roomStoreJson(const online::Room& room);
std::string roomStoreText(const online::Room& room);
Result<online::Room, std::string> roomFromStoreJson(const Json& json);

// Text for a frame: invalid UTF-8 in a relayed text never stops the writer.
std::string frameText(const Json& json);

}  // namespace pawnforge::records
