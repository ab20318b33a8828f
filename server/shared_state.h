// What every connection shares: the configuration, the web root, the CORS and Host policies,
// the rate limiter, the engines and the connection limits. Each part locks for itself.
#pragma once

#include <atomic>
#include <filesystem>

#include "server/chesscom/chesscom_desk.h"
#include "server/coach/coach_desk.h"
#include "server/connection_limits.h"
#include "server/cors.h"
#include "server/engine_service.h"
#include "server/host_policy.h"
#include "server/rate_limiter.h"
#include "server/rooms/room_registry.h"
#include "server/server_config.h"
#include "server/web_files.h"

namespace pawnforge::server {

struct SharedState {
  SharedState(ServerConfig config, std::filesystem::path canonicalWebRoot, unsigned short boundPort);

  const ServerConfig config;
  const std::filesystem::path webRoot;
  const CorsPolicy cors;
  const HostPolicy hosts;
  RateLimiter limiter;
  EngineService engines;
  ConnectionLimits connections;
  // The page and its compressed forms, prepared once per version of the file.
  WebFiles webFiles;
  // Requests read and not yet answered; a stopping server waits for them.
  std::atomic<std::size_t> activeRequests{0};
  std::atomic<bool> stopping{false};
  // The coach's questions, on threads of their own.
  CoachDesk coach;
  // Chess.com's profiles and the scans, on threads of their own.
  ChessComDesk chesscom;
  // The rooms at /ws; set once at start, before the first connection.
  std::shared_ptr<rooms::RoomRegistry> rooms;
};

}  // namespace pawnforge::server
