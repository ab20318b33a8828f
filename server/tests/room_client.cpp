/*
 * A blocking WebSocket client for the tests, on loopback. The constructor connects and handshakes,
 * and sets connected_ only when both succeed. The send helpers write one frame each. nextFrame
 * runs a single read on the client's own io_context, bounded by run_for, and sets closed_ on a
 * timeout or an error; after that, every read returns nothing. next and closeCode loop over
 * nextFrame against one deadline, and the static builders produce the JSON messages the tests
 * send.
 */
#include "room_client.h"

#include <boost/beast/http.hpp>

namespace pawnforge::server::testing {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

RoomClient::RoomClient(unsigned short port, std::string origin) : ws_(context_) {
  beast::error_code error;
  beast::get_lowest_layer(ws_).connect(tcp::endpoint(boost::asio::ip::make_address("127.0.0.1"), port), error);
  // A failed connect or handshake returns without throwing and leaves connected_ false, so every
  // later read returns nothing at once.
  if (error) return;
  ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
    if (!origin.empty()) request.set(beast::http::field::origin, origin);
  }));
  // 4 << 20 is 4 MiB, the largest message this client accepts from the server.
  ws_.read_message_max(4 << 20);
  websocket::response_type response;
  ws_.handshake(response, "127.0.0.1:" + std::to_string(port), "/ws", error);
  if (error) return;
  connected_ = true;
}

void RoomClient::send(const RoomJson& message) { sendText(message.dump()); }

void RoomClient::sendText(const std::string& text) {
  beast::error_code error;
  ws_.text(true);
  // Write errors are ignored: a refusal shows up on later reads, as an error frame or a close.
  ws_.write(boost::asio::buffer(text), error);
}

void RoomClient::sendBinary(const std::string& bytes) {
  beast::error_code error;
  ws_.binary(true);
  ws_.write(boost::asio::buffer(bytes), error);
  // Puts the stream back in text mode after the binary frame.
  ws_.text(true);
}

std::optional<std::string> RoomClient::nextFrame(std::chrono::milliseconds wait) {
  if (!connected_ || closed_) return std::nullopt;
  bool done = false;
  beast::error_code result;
  // The handler writes to locals by reference, so the context must run it, or abandon it, before
  // this function returns.
  ws_.async_read(buffer_, [&](beast::error_code error, std::size_t) {
    result = error;
    done = true;
  });
  // run_for leaves the context stopped, so it must be restarted before each run.
  context_.restart();
  context_.run_for(wait);
  if (!done) {
    // No frame in time: the stream cannot be read again after an abandoned read.
    beast::get_lowest_layer(ws_).close();
    context_.restart();
    // Gives the aborted read's handler a chance to run while its locals still exist.
    context_.run_for(std::chrono::milliseconds(200));
    closed_ = true;
    return std::nullopt;
  }
  if (result) {
    closed_ = true;
    // Only a close frame records a code; a reset leaves closeCode_ at 0.
    if (result == websocket::error::closed) closeCode_ = ws_.reason().code;
    return std::nullopt;
  }
  std::string text = beast::buffers_to_string(buffer_.data());
  buffer_.consume(buffer_.size());
  return text;
}

RoomJson RoomClient::next(const std::string& type, std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (true) {
    // Skipped frames use up the same budget. For example, with 10 s to wait and 3 s spent on other
    // types, the next read gets 7 s.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return nullptr;
    auto frame = nextFrame(left);
    if (!frame) return nullptr;
    // With exceptions off, bad text parses to a discarded value, which is not an object and so is
    // skipped.
    auto json = RoomJson::parse(*frame, nullptr, false);
    if (json.is_object() && json.value("type", std::string()) == type) return json;
  }
}

int RoomClient::closeCode(std::chrono::milliseconds wait) {
  const auto deadline = std::chrono::steady_clock::now() + wait;
  while (!closed_) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    // Any frame read here is dropped.
    nextFrame(left);
  }
  return closeCode_;
}

void RoomClient::close() {
  if (!connected_ || closed_) return;
  // Drops the TCP connection without a WebSocket close handshake.
  beast::get_lowest_layer(ws_).close();
  closed_ = true;
}

RoomJson RoomClient::create(const std::string& sessionId, const std::string& clientId, const std::string& name,
                            const std::string& color, int initial, int increment) {
  return {{"type", "create_room"}, {"sessionId", sessionId}, {"clientId", clientId}, {"appVersion", "0.5.1"},
          {"playerName", name},    {"initialSeconds", initial}, {"incrementSeconds", increment},
          {"preferredColor", color},
          {"profile",
           {{"avatar", "knight"}, {"color", "amber"}, {"bio", ""}, {"favoriteOpening", ""},
            {"stats", {{"games", 3}, {"wins", 1}, {"draws", 1}, {"losses", 1}}}}}};
}

RoomJson RoomClient::join(const std::string& sessionId, const std::string& clientId, const std::string& name,
                          const std::string& code) {
  return {{"type", "join_room"}, {"sessionId", sessionId}, {"clientId", clientId},
          {"appVersion", "0.5.1"}, {"playerName", name},   {"roomCode", code}};
}

RoomJson RoomClient::act(const std::string& type, const std::string& sessionId, const std::string& code,
                         const std::string& uci) {
  RoomJson message{{"type", type}, {"sessionId", sessionId}, {"roomCode", code}};
  // Omitted when empty, so resign and rematch messages carry no uci.
  if (!uci.empty()) message["uci"] = uci;
  return message;
}

}  // namespace pawnforge::server::testing
