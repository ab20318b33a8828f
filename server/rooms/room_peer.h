// What the rooms need from a connection: a frame to send and a close with a code, called on the
// rooms' thread (the connection's own). Frames reach a connection in the order they were handed
// over; a close runs later, so a caller may be in the middle of going through a room's members.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "chess/types.h"

namespace pawnforge::server::rooms {

// Close codes: the rooms' own refusal (the client gives the room up) and a broken limit.
inline constexpr std::uint16_t kCloseRoomRefused = 4403;
inline constexpr std::uint16_t kClosePolicy = 1008;

// One text frame: a text shared by every recipient of a change, then a tail of static text that
// differs between them (a room's state ends with the recipient's own seat).
struct Frame {
  std::shared_ptr<const std::string> text;
  std::string_view tail;
};

// When a frame starts out: at once (somebody waits for the news), or once the messages already
// received are handled (a confirmation of what the recipient's own board shows). Either way it
// keeps its place among the connection's frames.
enum class Send { Now, AfterWaiting };

class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  virtual void deliver(Frame frame, Send when = Send::Now) = 0;
  // Sends what is queued, then closes with `code`.
  virtual void closeWith(std::uint16_t code, std::string reason) = 0;
};

// Where a connection sits: the room and the identity it entered with. Owned by the connection,
// changed only by the registry's calls made for that connection's messages.
struct PeerPlace {
  std::string roomCode;  // empty: in no room
  std::string sessionId;
  std::string clientId;
};

}  // namespace pawnforge::server::rooms
