// Accepts connections and starts a session for each, within the connection limits (in all and
// per client address).
#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <memory>

#include "server/shared_state.h"

namespace pawnforge::server {

class Listener : public std::enable_shared_from_this<Listener> {
 public:
  Listener(boost::asio::io_context& context, boost::asio::ip::tcp::acceptor&& acceptor,
           std::shared_ptr<SharedState> state);

  void run();
  void stop();

 private:
  void accept();
  void onAccept(boost::system::error_code error, boost::asio::ip::tcp::socket socket);

  boost::asio::io_context& context_;
  boost::asio::ip::tcp::acceptor acceptor_;
  std::shared_ptr<SharedState> state_;
};

// Opens, binds and listens; fails with the system's text.
boost::asio::ip::tcp::acceptor openAcceptor(boost::asio::io_context& context, const std::string& host,
                                            unsigned short port, boost::system::error_code& error);

}  // namespace pawnforge::server
