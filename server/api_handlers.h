// The API endpoints as JSON in, JSON out: each handler validates first, then queues the engine
// work under the caller's budget and answers through `reply` (from a worker thread for engine
// work).
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include "json/records_json.h"
#include "server/engine_service.h"

namespace pawnforge::server {

struct ApiAnswer {
  unsigned status = 200;
  records::Json body;
  // Sent as Retry-After when not zero (429, 503).
  std::chrono::seconds retryAfter{0};
};

using JsonReply = std::function<void(ApiAnswer)>;

// Who asked: the client's address key, and whether it has gone since.
struct ApiCaller {
  std::string client;
  std::function<bool()> gone;
};

records::Json errorBody(const std::string& message);

records::Json healthBody(const EngineService& engines);

void handleAnalyze(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);
void handleBotMove(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);
void handleGameReview(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);

}  // namespace pawnforge::server
