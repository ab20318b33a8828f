// The room service's options and limits, in the manner of public game servers: small frames,
// a message budget per connection, connections per address, rooms and spectators.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>

namespace pawnforge::server::rooms {

struct RoomLimits {
  // The store beside the server; empty: rooms live in memory only.
  std::filesystem::path storePath;
  std::size_t frameBytes = 4096;         // larger frames close the connection (1009)
  double messagesPerSecond = 10;         // sustained, per connection
  double messageBurst = 20;              // at once, per connection
  std::size_t connectionsPerAddress = 16;
  std::size_t maxRooms = 10000;
  std::size_t spectatorsPerRoom = 50;
  std::size_t queuedFrames = 256;        // a reader this far behind is cut off (1008)
  std::chrono::seconds finishedRoomLife{15 * 60};  // a finished room stays for rematches
  std::chrono::seconds idleRoomLife{60 * 60};      // nobody connected and nothing happening
};

}  // namespace pawnforge::server::rooms
