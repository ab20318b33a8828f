// The server's coach: a question checked against the limits of a CoachRequest, the prompt built
// by the core, the model's answer checked against the position (asked once more, then replaced
// by the verified facts), or the facts alone when no model is configured.
#pragma once

#include <optional>
#include <string>

#include "json/records_json.h"
#include "server/coach/model_client.h"

namespace pawnforge::server {

struct CoachReply {
  unsigned status = 200;
  records::Json body;  // a CoachAnswer, or {"error": "…"}
};

// Runs the whole exchange for one request body (blocking: call it off the connection threads).
CoachReply explainPosition(const std::optional<ModelConfig>& model, const std::string& body);

}  // namespace pawnforge::server
