// What every connection shares: the configuration, the web root, the CORS policy, the rate
// limiter and the engines. Each part locks for itself.
#pragma once

#include <atomic>
#include <filesystem>

#include "server/cors.h"
#include "server/engine_service.h"
#include "server/rate_limiter.h"
#include "server/rooms/room_registry.h"
#include "server/server_config.h"

namespace pawnforge::server {

struct SharedState {
  SharedState(ServerConfig config, std::filesystem::path canonicalWebRoot, unsigned short boundPort);

  const ServerConfig config;
  const std::filesystem::path webRoot;
  const CorsPolicy cors;
  RateLimiter limiter;
  EngineService engines;
  std::atomic<std::size_t> connections{0};
  // Requests read and not yet answered; a stopping server waits for them.
  std::atomic<std::size_t> activeRequests{0};
  std::atomic<bool> stopping{false};
  // The rooms at /ws; set once at start, before the first connection.
  std::shared_ptr<rooms::RoomRegistry> rooms;
};

}  // namespace pawnforge::server
