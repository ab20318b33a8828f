/*
 * Blocking test client: request() opens one Beast TCP stream per call, optionally bound to a
 * chosen loopback source address, writes a single HTTP/1.1 request, reads one response and copies
 * it into an HttpAnswer. postJson() only adds the JSON content type and delegates. RawConnection
 * wraps a bare POSIX socket so tests can send malformed or partial bytes. Its send() loops over
 * partial writes, and its two read helpers poll in 100 ms steps until a deadline. request() never
 * throws to its caller: any failure becomes status 0 with the exception text in `failure`.
 */
#include "http_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>

namespace pawnforge::server::testing {

namespace beast = boost::beast;
namespace http = beast::http;
namespace asio = boost::asio;

HttpAnswer request(unsigned short port, const std::string& method, const std::string& target,
                   const std::string& body, const Headers& headers, const std::string& from) {
  HttpAnswer answer;
  try {
    asio::io_context context;
    beast::tcp_stream stream(context);
    // One 120 s expiry covers connect, write and read together, so a server that never answers
    // ends the call with status 0 instead of hanging the test.
    stream.expires_after(std::chrono::seconds(120));
    if (!from.empty()) {
      stream.socket().open(asio::ip::tcp::v4());
      stream.socket().bind(asio::ip::tcp::endpoint(asio::ip::make_address(from), 0));
    }
    stream.connect(asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), port));
    http::request<http::string_body> req{http::string_to_verb(method), target, 11};
    // Host is set before the caller's headers, and set() replaces an existing field, so a
    // caller-supplied Host overrides this default.
    req.set(http::field::host, "127.0.0.1:" + std::to_string(port));
    for (const auto& [name, value] : headers) req.set(name, value);
    // A POST always gets a Content-Length, 0 when the body is empty; other methods without a body
    // send none.
    if (!body.empty() || method == "POST") {
      req.body() = body;
      req.prepare_payload();
    }
    http::write(stream, req);
    beast::flat_buffer buffer;
    http::response_parser<http::string_body> parser;
    parser.body_limit(64 * 1024 * 1024);
    // A HEAD response announces a length but carries no body, so the parser must not wait for one.
    if (method == "HEAD") parser.skip(true);
    http::read(stream, buffer, parser);
    auto res = parser.release();
    answer.status = static_cast<int>(res.result_int());
    for (const auto& field : res) {
      std::string name(field.name_string());
      // Names are lower-cased so HttpAnswer::header() lookups work in lower case; a repeated field
      // keeps only its last value in the map.
      for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      answer.headers[name] = std::string(field.value());
    }
    answer.body = res.body();
    beast::error_code ignored;
    // The response is already read, so a failed shutdown is ignored.
    stream.socket().shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
  } catch (const std::exception& e) {
    answer.status = 0;
    answer.failure = e.what();
  }
  return answer;
}

HttpAnswer postJson(unsigned short port, const std::string& target, const nlohmann::json& body,
                    const Headers& headers, const std::string& from) {
  Headers all = headers;
  // Appended after the caller's headers, so this Content-Type replaces any that the caller
  // supplied.
  all.emplace_back("Content-Type", "application/json");
  return request(port, "POST", target, body.dump(), all, from);
}

RawConnection::RawConnection(unsigned short port, const std::string& from) {
  fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (!from.empty()) {
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from.c_str(), &local.sin_addr);
    // sin_port stays 0 from the value-initialisation, so the kernel chooses the local port.
    bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local);
  }
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // On failure fd_ becomes -1, so connected() reports false and the destructor closes nothing.
  if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    close(fd_);
    fd_ = -1;
  }
}

RawConnection::~RawConnection() {
  if (fd_ >= 0) close(fd_);
}

bool RawConnection::send(const std::string& bytes) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // MSG_NOSIGNAL turns a write to a closed peer into an error return, where it would otherwise
    // raise SIGPIPE and end the test process.
    const auto n = ::send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n <= 0) return false;
    sent += static_cast<std::size_t>(n);
  }
  return true;
}

std::string RawConnection::readUntilClosed(int seconds) {
  std::string out;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fd_, POLLIN, 0};
    // The 100 ms poll keeps the deadline checked; a timeout or an interrupted poll just loops.
    if (poll(&ready, 1, 100) <= 0) continue;
    const auto n = recv(fd_, buffer, sizeof buffer, 0);
    // 0 is end of stream and a negative value a reset; either one ends the read with what arrived
    // so far.
    if (n <= 0) break;
    out.append(buffer, static_cast<std::size_t>(n));
  }
  return out;
}

bool RawConnection::closedByServerWithin(int seconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  char buffer[4096];
  while (std::chrono::steady_clock::now() < end) {
    pollfd ready{fd_, POLLIN, 0};
    if (poll(&ready, 1, 100) <= 0) continue;
    // Data read here is discarded; only end of stream or an error counts as closed.
    if (recv(fd_, buffer, sizeof buffer, 0) <= 0) return true;
  }
  return false;
}

}  // namespace pawnforge::server::testing
