// The hand-off from an HTTP connection to the rooms: a WebSocket upgrade at /ws.
#pragma once

#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <string>

#include "server/cors.h"
#include "server/rooms/room_registry.h"

namespace pawnforge::server::rooms {

// True when `request` asks for the room service (an upgrade to a WebSocket at /ws).
bool isRoomUpgrade(const boost::beast::http::request<boost::beast::http::string_body>& request);

// The connection moves to the rooms' thread and becomes a room session there.
void startRoomSession(boost::beast::tcp_stream&& stream, boost::beast::http::request<boost::beast::http::string_body>&& request,
                      std::shared_ptr<RoomRegistry> registry, const CorsPolicy& cors, std::string address);

}  // namespace pawnforge::server::rooms
