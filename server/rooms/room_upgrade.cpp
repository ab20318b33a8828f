/*
 * Recognizes a WebSocket upgrade at /ws and hands that connection to the room registry. The native
 * socket, with its protocol, is detached from the HTTP stream so the registry can adopt it on the
 * rooms' own context.
 */
#include "server/rooms/room_upgrade.h"

#include <boost/beast/websocket.hpp>

namespace pawnforge::server::rooms {

namespace http = boost::beast::http;

bool isRoomUpgrade(const http::request<http::string_body>& request) {
  const std::string_view target = request.target();
  // The query string is ignored, so "/ws?x=1" still matches.
  const auto path = target.substr(0, target.find('?'));
  return path == "/ws" && boost::beast::websocket::is_upgrade(request);
}

void startRoomSession(boost::beast::tcp_stream&& stream, http::request<http::string_body>&& request,
                      std::shared_ptr<RoomRegistry> registry, const CorsPolicy& cors, std::string address) {
  auto& socket = stream.socket();
  boost::system::error_code error;
  const auto protocol = socket.local_endpoint(error).protocol();
  if (error) return;  // already gone; the stream closes what is left
  // After release the stream owns no socket, so its destruction leaves the connection open.
  const auto handle = socket.release(error);
  if (error) return;
  registry->host(handle, protocol, std::move(request), cors, std::move(address));
}

}  // namespace pawnforge::server::rooms
