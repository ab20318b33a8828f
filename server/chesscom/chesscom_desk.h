// Where the Chess.com endpoints do their blocking work: a few threads of their own for the
// upstream requests and the coach's model (never the connection threads), the engine pool for
// the scan's searches. Scans are bounded: a few per server, one at a time per client address.
#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <chrono>
#include <cstddef>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "chess/result.h"
#include "diagnostic/scan.h"
#include "server/api_handlers.h"
#include "server/chesscom/chesscom_client.h"
#include "server/chesscom/profile_query.h"
#include "server/coach/model_client.h"
#include "server/engine_service.h"

namespace pawnforge::server {

struct ScanSettings {
  int depth = 7;              // each position's search depth
  std::size_t maxScans = 4;   // scans waiting or running on the server
  std::chrono::seconds retryAfter{10};
};

class ChessComDesk {
 public:
  ChessComDesk(ChessComOptions options, ScanSettings scans, std::optional<ModelConfig> model, std::size_t threads,
               std::size_t maxWaiting);
  ~ChessComDesk();

  // Answers the profile through `reply` from a desk thread; false (nothing runs) when too many wait.
  bool profile(ProfileQuery query, JsonReply reply);

  // Admits the scan of `request` for `caller` and answers it through `reply`, or answers a
  // refusal at once (429 with Retry-After: a scan of this client still runs, or too many scans).
  void scan(EngineService& engines, const ApiCaller& caller, diagnostic::ScanRequest request, JsonReply reply);

  ChessComClient& client() { return client_; }
  const ScanSettings& scanSettings() const { return scans_; }

 private:
  // Forgets the client's scan once it is answered.
  void scanDone(const std::string& client);
  void runScan(EngineService& engines, const ApiCaller& caller, const diagnostic::ScanRequest& request,
               const JsonReply& reply);
  void answerReport(diagnostic::ScanReport report, const JsonReply& reply);

  ChessComClient client_;
  ScanSettings scans_;
  std::optional<ModelConfig> model_;
  boost::asio::thread_pool workers_;
  std::size_t maxWaiting_;
  std::atomic<std::size_t> pending_{0};
  std::mutex scansMutex_;
  std::unordered_map<std::string, int> scansByClient_;
  std::size_t scansRunning_ = 0;
};

}  // namespace pawnforge::server
