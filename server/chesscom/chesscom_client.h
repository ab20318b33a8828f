// Chess.com's published-data API as its clients are asked to use it: an identifying User-Agent,
// one request at a time per player, answers cached (no request at all while fresh, then a
// conditional request whose 304 reuses the body), a 429 waited out within a bound. Every call
// blocks: run it off the connection threads.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "chess/result.h"
#include "server/chesscom/upstream_cache.h"

namespace pawnforge::server {

struct ChessComOptions {
  std::string baseUrl = "https://api.chess.com";  // a trailing slash is ignored
  std::string userAgent;                          // product, version and contact
  std::chrono::seconds freshFor{300};             // a cached answer younger than this is used as is
  std::size_t cacheBytes = 64u << 20;
  std::chrono::seconds maxThrottleWait{3};        // total wait on 429s before giving up
  std::chrono::milliseconds timeout{15000};       // one request, body included
};

struct ChessComFailure {
  unsigned status = 502;  // what the server answers: 404 unknown player, 429 throttled, 502 unreachable
  std::string message;    // French
  std::chrono::seconds retryAfter{0};
};

class ChessComClient {
 public:
  explicit ChessComClient(ChessComOptions options);

  // The body of {base}{path}. `player` is the name the path is about (lower case): requests for
  // one player go one at a time; `shownName` names the player in a 404's message.
  Result<std::string, ChessComFailure> get(const std::string& path, const std::string& player,
                                           std::string_view shownName);

  const ChessComOptions& options() const { return options_; }
  // Requests actually sent upstream since the start.
  std::size_t requestsSent() const { return sent_; }

 private:
  std::shared_ptr<std::mutex> lockFor(const std::string& player);
  void releaseLock(const std::string& player);

  ChessComOptions options_;
  UpstreamCache cache_;
  std::mutex locksMutex_;
  // One lock per player with requests in flight; dropped when its last user leaves.
  std::unordered_map<std::string, std::pair<std::shared_ptr<std::mutex>, std::size_t>> locks_;
  std::atomic<std::size_t> sent_{0};
};

// "Pawnforge/{version} (+{contact})".
std::string chessComUserAgent(std::string_view contact);

// `text` with everything but unreserved characters percent-encoded, for one path segment.
std::string encodePathSegment(std::string_view text);

}  // namespace pawnforge::server
