#include "server/rooms/room_session.h"

#include <boost/asio/post.hpp>
#include <array>

#include "json/room_json.h"

namespace pawnforge::server::rooms {

namespace beast = boost::beast;
namespace asio = boost::asio;
namespace websocket = beast::websocket;

namespace {
// Refusals in a row past the message budget before the connection is closed.
constexpr int kOverBudgetClose = 20;
}  // namespace

RoomSession::RoomSession(RoomStream&& stream, std::shared_ptr<RoomRegistry> registry, std::string address)
    : ws_(std::move(stream)), registry_(std::move(registry)), address_(std::move(address)) {
  tokens_ = registry_->limits().messageBurst;
  refilledAt_ = std::chrono::steady_clock::now();
}

RoomSession::~RoomSession() {
  if (admitted_) registry_->release(address_);
}

void RoomSession::run(beast::http::request<beast::http::string_body> request, const CorsPolicy& cors) {
  // Browsers let any page open a socket: only the pages allowed to call the API may play here.
  const auto origin = request[beast::http::field::origin];
  if (!origin.empty() && !cors.allows(origin)) return refuseOrigin(request.version());
  beast::get_lowest_layer(ws_).expires_never();
  // Pings keep idle players' connections alive through proxies and find dead ones.
  auto timeouts = websocket::stream_base::timeout::suggested(beast::role_type::server);
  timeouts.idle_timeout = std::chrono::seconds(60);
  timeouts.keep_alive_pings = true;
  ws_.set_option(timeouts);
  ws_.read_message_max(registry_->limits().frameBytes);
  ws_.set_option(websocket::stream_base::decorator(
      [](websocket::response_type& response) { response.set(beast::http::field::server, "pawnforge-server"); }));
  admitted_ = registry_->admit(address_);
  ws_.async_accept(request, beast::bind_front_handler(&RoomSession::onAccept, shared_from_this()));
}

void RoomSession::refuseOrigin(unsigned version) {
  auto response = std::make_shared<beast::http::response<beast::http::string_body>>(beast::http::status::forbidden, version);
  response->set(beast::http::field::content_type, "application/json");
  response->body() = R"({"error":"Origine refusée."})";
  response->keep_alive(false);
  response->prepare_payload();
  auto& stream = ws_.next_layer();
  stream.expires_after(std::chrono::seconds(10));
  beast::http::async_write(stream, *response, [self = shared_from_this(), response](beast::error_code, std::size_t) {
    beast::error_code ignored;
    self->ws_.next_layer().socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
    self->closed_ = true;
  });
}

void RoomSession::onAccept(beast::error_code error) {
  if (error) return gone();
  if (!admitted_) {
    // Over the connections allowed from one address: the others from it keep playing.
    queueText(records::frameText(records::roomErrorJson("Trop de connexions depuis ton adresse.")));
    closeWith(kClosePolicy, "trop de connexions");
    return;
  }
  read();
}

void RoomSession::read() {
  ws_.async_read(buffer_, beast::bind_front_handler(&RoomSession::onRead, shared_from_this()));
}

bool RoomSession::spend() {
  const auto now = std::chrono::steady_clock::now();
  const double elapsed = std::chrono::duration<double>(now - refilledAt_).count();
  refilledAt_ = now;
  const auto& limits = registry_->limits();
  tokens_ = std::min(limits.messageBurst, tokens_ + elapsed * limits.messagesPerSecond);
  if (tokens_ < 1) return false;
  tokens_ -= 1;
  return true;
}

void RoomSession::onRead(beast::error_code error, std::size_t) {
  // Closed, reset, timed out, or a frame over the limit (Beast closes with 1009 itself).
  if (error) return gone();
  if (closing_) return;
  const bool text = ws_.got_text();
  const bool withinBudget = text && spend();
  if (text && !withinBudget && ++overBudget_ >= kOverBudgetClose) return closeWith(kClosePolicy, "trop de messages");
  // Out of `buffer_`, so the next read may fill it meanwhile. One copy serves every connection:
  // they all run on the rooms' thread, and a message is handled whole before another is.
  thread_local std::string message;
  if (withinBudget) {
    const auto data = buffer_.cdata();
    message.assign(static_cast<const char*>(data.data()), data.size());
  }
  buffer_.consume(buffer_.size());
  // The next read is asked for first: its attempt (most often finding nothing yet) then comes
  // before this message's answers are written, not between the opponent's frame and the rest.
  read();
  if (!text) {
    return queueText(records::frameText(records::roomErrorJson("Message illisible : un objet JSON est attendu.")));
  }
  if (!withinBudget) {
    return queueText(records::frameText(records::roomErrorJson("Trop de messages : attends un peu avant de rejouer.")));
  }
  overBudget_ = 0;
  registry_->handle(shared_from_this(), place_, message);
}

void RoomSession::deliver(Frame frame, Send when) {
  // The rooms' thread is this connection's: the frame joins the queue at once, in call order.
  queue(std::move(frame), when);
}

void RoomSession::queueText(std::string text) {
  queue(Frame{std::make_shared<const std::string>(std::move(text)), {}});
}

void RoomSession::queue(Frame frame, Send when) {
  if (closed_ || closing_) return;
  if (queue_.size() >= registry_->limits().queuedFrames) {
    // A reader this far behind holds memory for nothing: cut it off (later: the rooms may be
    // calling from inside a room's lock).
    closing_ = websocket::close_reason(static_cast<websocket::close_code>(kClosePolicy), "trop lent");
    asio::post(ws_.get_executor(), [self = shared_from_this()] { self->closeNow(); });
    return;
  }
  queue_.push_back(std::move(frame));
  if (queue_.size() > 1) return;  // written after those ahead of it
  if (when == Send::Now) return write();
  asio::post(ws_.get_executor(), [self = shared_from_this()] {
    if (!self->closed_ && !self->queue_.empty()) self->write();
  });
}

void RoomSession::write() {
  ws_.text(true);
  const auto& frame = queue_.front();
  // The shared text and its tail go out as one frame, without being copied together first.
  const std::array<asio::const_buffer, 2> parts{asio::buffer(*frame.text), asio::buffer(frame.tail)};
  ws_.async_write(parts, beast::bind_front_handler(&RoomSession::onWrite, shared_from_this()));
}

void RoomSession::onWrite(beast::error_code error, std::size_t) {
  if (error || closed_) return gone();
  queue_.pop_front();
  if (!queue_.empty()) return write();
  if (closing_) closeNow();
}

void RoomSession::closeWith(std::uint16_t code, std::string reason) {
  asio::post(ws_.get_executor(), [self = shared_from_this(), code, reason = std::move(reason)] {
    if (self->closed_ || self->closing_) return;
    self->closing_ = websocket::close_reason(static_cast<websocket::close_code>(code), reason);
    if (self->queue_.empty()) self->closeNow();
  });
}

void RoomSession::closeNow() {
  if (closed_) return;
  closed_ = true;
  registry_->leave(this, place_);
  beast::get_lowest_layer(ws_).expires_after(std::chrono::seconds(5));
  ws_.async_close(*closing_, [self = shared_from_this()](beast::error_code) {});
}

void RoomSession::gone() {
  if (closed_) return;
  closed_ = true;
  registry_->leave(this, place_);
}

}  // namespace pawnforge::server::rooms
