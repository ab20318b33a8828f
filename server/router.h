// One request to one reply: CORS preflights, the rate limit, the API routes (404 for unknown
// paths, 405 for wrong methods) and the web mirror's files. Engine routes answer later, from a
// worker thread, through `done`.
#pragma once

#include <string>

#include "server/http_reply.h"
#include "server/shared_state.h"

namespace pawnforge::server {

void route(SharedState& state, Request request, const std::string& remoteAddress, ReplyHandler done);

// A reply for a request the parser refused (too large, malformed), sent before closing.
StringResponse refusalResponse(unsigned status, const std::string& message);

}  // namespace pawnforge::server
