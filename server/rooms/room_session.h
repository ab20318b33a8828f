// One WebSocket connection at /ws: accepts the upgrade, reads text frames within the frame limit
// and the connection's message budget, hands them to the rooms, and writes the frames queued
// for it in order (Beast's chat shape), all on the rooms' thread.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <deque>
#include <memory>
#include <string>

#include "server/cors.h"
#include "server/rooms/room_peer.h"
#include "server/rooms/room_registry.h"

namespace pawnforge::server::rooms {

// The rooms' connections run on the rooms' own context: its executor type named outright spares
// every read and write the type-erased executor's indirections.
using RoomStream = boost::beast::basic_stream<boost::asio::ip::tcp, boost::asio::io_context::executor_type>;

class RoomSession : public RoomPeer, public std::enable_shared_from_this<RoomSession> {
 public:
  RoomSession(RoomStream&& stream, std::shared_ptr<RoomRegistry> registry, std::string address);
  ~RoomSession() override;

  // Completes the upgrade asked by `request`, unless a browser page of a foreign origin asks.
  void run(boost::beast::http::request<boost::beast::http::string_body> request, const CorsPolicy& cors);

  void deliver(Frame frame, Send when) override;
  void closeWith(std::uint16_t code, std::string reason) override;

 private:
  void refuseOrigin(unsigned version);
  void onAccept(boost::beast::error_code error);
  void read();
  void onRead(boost::beast::error_code error, std::size_t bytes);
  // Takes one message from the budget; false when the connection is over it.
  bool spend();
  void queue(Frame frame, Send when = Send::Now);
  void queueText(std::string text);
  void write();
  void onWrite(boost::beast::error_code error, std::size_t bytes);
  void closeNow();
  void gone();

  boost::beast::websocket::stream<RoomStream> ws_;
  boost::beast::flat_buffer buffer_;
  std::shared_ptr<RoomRegistry> registry_;
  std::string address_;
  bool admitted_ = false;
  PeerPlace place_;
  std::deque<Frame> queue_;
  std::optional<boost::beast::websocket::close_reason> closing_;
  bool closed_ = false;
  // Message budget (a token bucket) and the refusals in a row past it.
  double tokens_ = 0;
  std::chrono::steady_clock::time_point refilledAt_;
  int overBudget_ = 0;
};

}  // namespace pawnforge::server::rooms
