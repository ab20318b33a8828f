/*
 * Accepts TCP connections in a loop, admits each through the shared per-address connection count,
 * and hands each admitted socket to a new HttpSession on its own strand. run and stop are
 * dispatched onto the acceptor's executor. Closing the acceptor fails the pending accept with
 * operation_aborted, which ends the loop. openAcceptor prepares the bound, listening socket
 * beforehand.
 */
#include "server/listener.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/strand.hpp>

#include "server/client_address.h"
#include "server/http_session.h"

namespace pawnforge::server {

namespace asio = boost::asio;
using asio::ip::tcp;

Listener::Listener(asio::io_context& context, tcp::acceptor&& acceptor, std::shared_ptr<SharedState> state)
    : context_(context), acceptor_(std::move(acceptor)), state_(std::move(state)) {}

void Listener::run() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] { self->accept(); });
}

void Listener::stop() {
  asio::dispatch(acceptor_.get_executor(), [self = shared_from_this()] {
    boost::system::error_code ignored;
    self->acceptor_.close(ignored);
  });
}

void Listener::accept() {
  // Each connection gets its own strand: its handlers never run concurrently.
  acceptor_.async_accept(asio::make_strand(context_),
                         [self = shared_from_this()](boost::system::error_code error, tcp::socket socket) {
                           self->onAccept(error, std::move(socket));
                         });
}

void Listener::onAccept(boost::system::error_code error, tcp::socket socket) {
  // A closed acceptor ends the loop. Any other accept error only skips that connection, and the
  // loop re-arms below.
  if (error == asio::error::operation_aborted || !acceptor_.is_open()) return;
  if (!error) {
    boost::system::error_code endpointError;
    const auto remote = socket.remote_endpoint(endpointError);
    // When the peer address cannot be read, the connection is counted under the shared key "?".
    const std::string key = endpointError ? std::string("?") : addressKey(remote.address().to_string());
    // Over the total or over this client's share: closed at once, the others keep their places.
    if (!state_->connections.open(key)) {
      boost::system::error_code ignored;
      socket.close(ignored);
    } else {
      // The session keeps the key and releases the count in its destructor.
      std::make_shared<HttpSession>(std::move(socket), state_, key)->run();
    }
  }
  accept();
}

tcp::acceptor openAcceptor(asio::io_context& context, const std::string& host, unsigned short port,
                           boost::system::error_code& error) {
  tcp::acceptor acceptor(context);
  // make_address takes only literals, so the name localhost is mapped to its IPv4 loopback
  // address.
  const auto address = asio::ip::make_address(host == "localhost" ? "127.0.0.1" : host, error);
  if (error) return acceptor;
  const tcp::endpoint endpoint(address, port);
  acceptor.open(endpoint.protocol(), error);
  if (error) return acceptor;
  // Lets a restarted server bind the port while earlier connections still linger in TIME_WAIT.
  acceptor.set_option(asio::socket_base::reuse_address(true), error);
  if (error) return acceptor;
  acceptor.bind(endpoint, error);
  if (error) return acceptor;
  acceptor.listen(asio::socket_base::max_listen_connections, error);
  return acceptor;
}

}  // namespace pawnforge::server
