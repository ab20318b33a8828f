// The API endpoints as JSON in, JSON out: each handler validates first, then queues the engine
// work and answers through `reply` (from a worker thread for engine work).
#pragma once

#include <functional>
#include <string>

#include "json/records_json.h"
#include "server/engine_service.h"

namespace pawnforge::server {

using JsonReply = std::function<void(unsigned status, records::Json body)>;

records::Json errorBody(const std::string& message);

records::Json healthBody(const EngineService& engines);

void handleAnalyze(EngineService& engines, const std::string& body, JsonReply reply);
void handleBotMove(EngineService& engines, const std::string& body, JsonReply reply);
void handleGameReview(EngineService& engines, const std::string& body, JsonReply reply);

}  // namespace pawnforge::server
