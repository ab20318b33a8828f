#include "server/rooms/room_upgrade.h"

#include <boost/beast/websocket.hpp>

#include "server/rooms/room_session.h"

namespace pawnforge::server::rooms {

namespace http = boost::beast::http;

bool isRoomUpgrade(const http::request<http::string_body>& request) {
  const std::string_view target = request.target();
  const auto path = target.substr(0, target.find('?'));
  return path == "/ws" && boost::beast::websocket::is_upgrade(request);
}

void startRoomSession(boost::beast::tcp_stream&& stream, http::request<http::string_body>&& request,
                      std::shared_ptr<RoomRegistry> registry, const CorsPolicy& cors, std::string address) {
  std::make_shared<RoomSession>(std::move(stream), std::move(registry), std::move(address))->run(std::move(request), cors);
}

}  // namespace pawnforge::server::rooms
