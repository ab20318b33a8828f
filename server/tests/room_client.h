// A WebSocket client of the room service for the tests (Beast), on loopback: sends frames and
// reads the server's frames with a time limit.
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace pawnforge::server::testing {

using RoomJson = nlohmann::json;

class RoomClient {
 public:
  // Connects to ws://127.0.0.1:port/ws; `origin` is sent when not empty.
  explicit RoomClient(unsigned short port, std::string origin = "");

  bool connected() const { return connected_; }

  void send(const RoomJson& message);
  void sendText(const std::string& text);
  void sendBinary(const std::string& bytes);

  // The next frame, or nothing when none came in time or the connection closed.
  std::optional<std::string> nextFrame(std::chrono::milliseconds wait = std::chrono::seconds(10));
  // The next message of `type`, skipping others; null JSON when none came in time.
  RoomJson next(const std::string& type, std::chrono::milliseconds wait = std::chrono::seconds(10));
  RoomJson nextState() { return next("room_state"); }
  std::string nextError() {
    auto error = next("error");
    return error.is_null() ? std::string("(pas d'erreur)") : error.value("message", std::string());
  }
  // The close code once the server closed (reads and drops frames until then); 0 when it did not.
  int closeCode(std::chrono::milliseconds wait = std::chrono::seconds(10));
  void close();

  // Identity helpers for the tests' messages.
  static RoomJson create(const std::string& sessionId, const std::string& clientId, const std::string& name,
                         const std::string& color = "random", int initial = 300, int increment = 2);
  static RoomJson join(const std::string& sessionId, const std::string& clientId, const std::string& name,
                       const std::string& code);
  static RoomJson act(const std::string& type, const std::string& sessionId, const std::string& code,
                      const std::string& uci = "");

 private:
  boost::asio::io_context context_;
  boost::beast::websocket::stream<boost::beast::tcp_stream> ws_;
  boost::beast::flat_buffer buffer_;
  bool connected_ = false;
  bool closed_ = false;
  int closeCode_ = 0;
};

}  // namespace pawnforge::server::testing
