// One request to one reply: the Host check, CORS preflights, the JSON-only POSTs, the rate limit,
// the API routes (404 for unknown paths, 405 for wrong methods) and the web mirror's files. Engine routes answer later, from a
// worker thread, through `done`.
#pragma once

#include <functional>
#include <string>

#include "server/http_reply.h"
#include "server/shared_state.h"

namespace pawnforge::server {

// The connection a request came on.
struct ClientConnection {
  std::string remoteAddress;
  // True once the client has closed the connection (checked without reading from it).
  std::function<bool()> gone;
};

void route(SharedState& state, Request request, const ClientConnection& connection, ReplyHandler done);

// A reply for a request the parser refused (too large, malformed), sent before closing.
StringResponse refusalResponse(unsigned status, const std::string& message);

}  // namespace pawnforge::server
