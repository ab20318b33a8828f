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
ApiAnswer errorAnswer(unsigned status, const std::string& message, std::chrono::seconds retryAfter = {});
// An engine pool's failure as the client's answer: a refused position 400, a stop 503, else 502.
ApiAnswer engineErrorAnswer(const std::string& error);

// Queues `job` under the caller's budget (`cost` work units, `width` engines at once); a refusal
// is answered at once with its Retry-After. Whatever happens in the job, the client gets an
// answer (a connection waiting on a job has no timer of its own).
void queueEngineJob(EngineService& engines, const ApiCaller& caller, unsigned cost, std::size_t width,
                    const JsonReply& reply, std::function<void(const native::CancelCheck&)> job);

records::Json healthBody(const EngineService& engines);

void handleAnalyze(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);
void handleBotMove(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);
void handleGameReview(EngineService& engines, const ApiCaller& caller, const std::string& body, JsonReply reply);

}  // namespace pawnforge::server
