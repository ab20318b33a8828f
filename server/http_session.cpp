#include "server/http_session.h"

#include <sys/socket.h>

#include <boost/asio/dispatch.hpp>
#include <cerrno>
#include <boost/asio/post.hpp>

#include "server/api_error.h"
#include "server/rooms/room_upgrade.h"
#include "server/router.h"

namespace pawnforge::server {

namespace beast = boost::beast;
namespace asio = boost::asio;

namespace {
constexpr std::size_t kHeaderLimit = 16 * 1024;
// How long a refused client may keep sending before the connection is dropped.
constexpr std::chrono::seconds kDrainTime{2};
}  // namespace

HttpSession::HttpSession(asio::ip::tcp::socket&& socket, std::shared_ptr<SharedState> state, std::string clientKey)
    : stream_(std::move(socket)), state_(std::move(state)), clientKey_(std::move(clientKey)) {
  beast::error_code error;
  auto endpoint = stream_.socket().remote_endpoint(error);
  remoteAddress_ = error ? "?" : endpoint.address().to_string();
  // Replies go out whole at once; waiting for the client's acknowledgement only delays them.
  stream_.socket().set_option(asio::ip::tcp::no_delay(true), error);
}

HttpSession::~HttpSession() {
  finishAnswer();
  state_->connections.close(clientKey_);
}

void HttpSession::finishAnswer() {
  if (answering_) --state_->activeRequests;
  answering_ = false;
}

void HttpSession::run() {
  asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readRequest(); });
}

void HttpSession::readRequest() {
  parser_.emplace();
  parser_->header_limit(kHeaderLimit);
  parser_->body_limit(state_->config.bodyLimit);
  // A new connection must send its headers quickly, a kept-alive one may wait a little for its
  // next request; a client dripping bytes or holding connections idle is cut off.
  stream_.expires_after(firstRequest_ ? state_->config.headerTimeout : state_->config.idleTimeout);
  firstRequest_ = false;
  http::async_read_header(stream_, buffer_, *parser_,
                          beast::bind_front_handler(&HttpSession::onHeader, shared_from_this()));
}

bool HttpSession::failedRead(beast::error_code error) {
  if (!error) return false;
  if (error == http::error::body_limit) {
    refuse(413, kBodyTooLarge);
  } else if (error == http::error::header_limit) {
    refuse(431, kHeadersTooLarge);
  } else if (error == http::error::end_of_stream || error == http::error::partial_message) {
    close();
  } else if (error.category() == http::make_error_code(http::error::bad_target).category()) {
    refuse(400, kBadHttpRequest);
  } else {
    // Timed out (a slow client), reset or aborted: nothing more to say to this client.
    close();
  }
  return true;
}

void HttpSession::onHeader(beast::error_code error, std::size_t) {
  if (failedRead(error)) return;
  stream_.expires_after(state_->config.requestTimeout);
  auto readBody = [self = shared_from_this()] {
    http::async_read(self->stream_, self->buffer_, *self->parser_,
                     beast::bind_front_handler(&HttpSession::onRead, self));
  };
  // A client that waits for the go-ahead before sending its body (curl does for large ones)
  // gets it here; an oversized body was already refused with the header.
  const auto expect = parser_->get()[http::field::expect];
  if (!parser_->is_done() && beast::iequals(expect, "100-continue")) {
    continue_ = std::make_shared<http::response<http::empty_body>>(http::status::continue_, parser_->get().version());
    http::async_write(stream_, *continue_, [self = shared_from_this(), readBody](beast::error_code error, std::size_t) {
      self->continue_.reset();
      if (error) return self->close();
      readBody();
    });
    return;
  }
  readBody();
}

void HttpSession::onRead(beast::error_code error, std::size_t) {
  if (failedRead(error)) return;
  if (state_->rooms && rooms::isRoomUpgrade(parser_->get())) {
    // The connection now belongs to the rooms.
    return rooms::startRoomSession(std::move(stream_), parser_->release(), state_->rooms, state_->cors, remoteAddress_);
  }

  // No timer while the reply is prepared: an engine search may take its full time.
  stream_.expires_never();
  ++state_->activeRequests;
  answering_ = true;
  auto self = shared_from_this();
  ClientConnection connection{remoteAddress_, [weak = weak_from_this()] {
                                auto session = weak.lock();
                                return !session || session->clientGone();
                              }};
  route(*state_, parser_->release(), connection, [self](Reply reply) {
    auto held = std::make_shared<Reply>(std::move(reply));
    asio::post(self->stream_.get_executor(), [self, held] { self->write(held); });
  });
}

bool HttpSession::clientGone() const {
  // Nothing else touches the socket while a request is answered: no read is pending and no timer
  // runs, so a peek from a worker thread is safe. End of stream or an error means it has gone;
  // bytes waiting (a pipelined request) mean it is still there.
  char byte;
  const auto received = ::recv(const_cast<beast::tcp_stream&>(stream_).socket().native_handle(), &byte, 1,
                               MSG_PEEK | MSG_DONTWAIT);
  if (received > 0) return false;
  if (received == 0) return true;
  return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
}

void HttpSession::write(std::shared_ptr<Reply> reply) {
  inFlight_ = std::move(reply);
  stream_.expires_after(state_->config.writeTimeout);
  std::visit(
      [&](auto& response) {
        const bool close = response.need_eof();
        http::async_write(stream_, response,
                          beast::bind_front_handler(&HttpSession::onWrite, shared_from_this(), close));
      },
      *inFlight_);
}

void HttpSession::onWrite(bool closeAfter, beast::error_code error, std::size_t) {
  inFlight_.reset();
  finishAnswer();
  if (error || closeAfter) return close();
  readRequest();
}

void HttpSession::refuse(unsigned status, const std::string& message) {
  inFlight_ = std::make_shared<Reply>(refusalResponse(status, message));
  stream_.expires_after(state_->config.writeTimeout);
  auto& response = std::get<StringResponse>(*inFlight_);
  http::async_write(stream_, response, [self = shared_from_this()](beast::error_code error, std::size_t) {
    self->inFlight_.reset();
    if (error) return self->close();
    // Closing with unread bytes would reset the connection and could lose the reply: stop
    // sending, then read what the client still sends for a short while.
    beast::error_code ignored;
    self->stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_send, ignored);
    self->stream_.expires_after(kDrainTime);
    self->drain();
  });
}

void HttpSession::drain() {
  stream_.async_read_some(asio::buffer(drainBuffer_), [self = shared_from_this()](beast::error_code error, std::size_t) {
    if (error) return self->close();
    self->drain();
  });
}

void HttpSession::close() {
  beast::error_code ignored;
  stream_.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  stream_.close();
}

}  // namespace pawnforge::server
