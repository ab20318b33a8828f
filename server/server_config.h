// How one server runs: the address, the web mirror, the engines and the protective limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <string>

#include "server/rooms/room_limits.h"

namespace pawnforge::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  unsigned short port = 4100;  // 0 picks a free port (tests)
  std::filesystem::path webRoot;
  std::filesystem::path enginePath;
  std::size_t engines = 1;
  // How long an engine may stay silent before it is killed and replaced.
  std::chrono::milliseconds engineTimeout{12000};
  // Engine jobs allowed to wait for a worker beyond those running.
  std::size_t maxQueued = 16;
  // API requests a minute per client; 0 = unlimited.
  unsigned rateLimitPerMinute = 120;
  // A whole request (headers and body) must arrive within this; cuts slow clients off.
  std::chrono::seconds requestTimeout{15};
  std::chrono::seconds writeTimeout{30};
  std::size_t bodyLimit = 256 * 1024;
  std::size_t maxConnections = 512;
  rooms::RoomLimits rooms;
};

}  // namespace pawnforge::server
