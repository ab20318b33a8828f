#include "server/http_reply.h"

namespace pawnforge::server {

StringResponse jsonResponse(unsigned status, const records::Json& body, unsigned version) {
  StringResponse response{static_cast<http::status>(status), version};
  response.set(http::field::content_type, "application/json; charset=utf-8");
  response.set(http::field::cache_control, "no-store");
  // Texts from clients may hold broken UTF-8; they are replaced rather than failing the reply.
  response.body() = body.dump(-1, ' ', false, records::Json::error_handler_t::replace);
  response.prepare_payload();
  return response;
}

}  // namespace pawnforge::server
