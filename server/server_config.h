// How one server runs: the address, the web mirror, the engines and the protective limits.
#pragma once

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "native/uci_engine.h"
#include "server/coach/model_client.h"

#include "server/rooms/room_limits.h"

namespace pawnforge::server {

struct ServerConfig {
  std::string host = "127.0.0.1";
  unsigned short port = 4100;  // 0 picks a free port (tests)
  std::filesystem::path webRoot;
  std::filesystem::path enginePath;
  std::size_t engines = 1;
  // How long an engine may stay silent before it is killed and replaced.
  std::chrono::milliseconds engineTimeout = native::kDefaultReplyTimeout;
  // Engine jobs allowed to wait for a worker beyond those running.
  std::size_t maxQueued = 16;
  // Engines one client may hold at once; 0 = half of them (at least one).
  std::size_t clientEngines = 0;
  // Engine work units one client may have waiting or running.
  unsigned clientWork = 1024;
  // API requests a minute per client; 0 = unlimited.
  unsigned rateLimitPerMinute = 120;
  // A whole request (headers and body) must arrive within this; cuts slow clients off.
  std::chrono::seconds requestTimeout{15};
  // The headers of a new connection's first request must arrive within this.
  std::chrono::seconds headerTimeout{5};
  // A kept-alive connection may wait this long for its next request.
  std::chrono::seconds idleTimeout{10};
  std::chrono::seconds writeTimeout{30};
  // At a stop, how long the requests already accepted may still be served.
  std::chrono::seconds stopGrace{20};
  std::size_t bodyLimit = 256 * 1024;
  std::size_t maxConnections = 512;
  // Connections one client address may hold at once.
  std::size_t clientConnections = 32;
  // Host names the server answers to beyond the loopback names and its own address.
  std::vector<std::string> allowedHosts;
  // The address of a reverse proxy whose X-Forwarded-For names the client; empty = none.
  std::string trustedProxy;
  rooms::RoomLimits rooms;
  // The coach's language model; without one the coach answers from the verified facts alone.
  std::optional<ModelConfig> coachModel;
  // Chess.com's published-data API: its base address, the contact named in the User-Agent, how
  // long an answer is used without asking again.
  std::string chesscomApi = "https://api.chess.com";
  std::string chesscomContact = "maintainers@pawnforge.org";
  std::chrono::seconds chesscomFresh{300};
  // Scans waiting or running at once on the server (one per client address), and the depth of
  // each position's search in a scan.
  std::size_t maxScans = 4;
  int scanDepth = 7;
};

}  // namespace pawnforge::server
