// One client connection: reads a request within the time limits (headers, then the body) and the
// body limit, hands it to the router, writes the reply on the connection's strand, and waits a
// bounded time for the next (keep-alive).
#pragma once

#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <memory>
#include <optional>

#include "server/http_reply.h"
#include "server/shared_state.h"

namespace pawnforge::server {

class HttpSession : public std::enable_shared_from_this<HttpSession> {
 public:
  // `clientKey` is the address key the listener counted this connection under.
  HttpSession(boost::asio::ip::tcp::socket&& socket, std::shared_ptr<SharedState> state, std::string clientKey);
  ~HttpSession();

  void run();

 private:
  void readRequest();
  void onHeader(boost::beast::error_code error, std::size_t bytes);
  void onRead(boost::beast::error_code error, std::size_t bytes);
  // Answers a failed read (refusal or close); false when there was no error.
  bool failedRead(boost::beast::error_code error);
  void write(std::shared_ptr<Reply> reply);
  void onWrite(bool close, boost::beast::error_code error, std::size_t bytes);
  // Refuses the request the parser rejected, then closes after draining what the client sends.
  void refuse(unsigned status, const std::string& message);
  void drain();
  // The request being answered is done (written, or its connection gone).
  void finishAnswer();
  // True once the client has closed its side, seen without reading (a request is in flight).
  bool clientGone() const;
  void close();

  boost::beast::tcp_stream stream_;
  boost::beast::flat_buffer buffer_;
  std::optional<http::request_parser<http::string_body>> parser_;
  std::shared_ptr<SharedState> state_;
  std::string remoteAddress_;
  std::string clientKey_;
  bool firstRequest_ = true;
  std::shared_ptr<Reply> inFlight_;
  std::shared_ptr<http::response<http::empty_body>> continue_;
  std::array<char, 4096> drainBuffer_{};
  bool answering_ = false;
};

}  // namespace pawnforge::server
