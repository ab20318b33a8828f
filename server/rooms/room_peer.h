// What the rooms need from a connection: a frame to send and a close with a code. The calls
// only queue work on the connection's own strand, so they may be made from any thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "chess/types.h"

namespace pawnforge::server::rooms {

// Close codes: the rooms' own refusal (the client gives the room up) and a broken limit.
inline constexpr std::uint16_t kCloseRoomRefused = 4403;
inline constexpr std::uint16_t kClosePolicy = 1008;

class RoomPeer {
 public:
  virtual ~RoomPeer() = default;
  virtual void deliver(std::shared_ptr<const std::string> frame) = 0;
  // Sends what is queued, then closes with `code`.
  virtual void closeWith(std::uint16_t code, std::string reason) = 0;
};

// Where a connection sits: the room and the identity it entered with. Owned by the connection,
// changed only by the registry's calls made from that connection's strand.
struct PeerPlace {
  std::string roomCode;  // empty: in no room
  std::string sessionId;
  std::string clientId;
};

}  // namespace pawnforge::server::rooms
