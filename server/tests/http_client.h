// Blocking HTTP requests to a local test server, and raw connections for misbehaving clients.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

namespace pawnforge::server::testing {

struct HttpAnswer {
  int status = 0;  // 0 when the connection failed or was dropped
  std::string failure;
  std::map<std::string, std::string> headers;  // names in lower case
  std::string body;

  nlohmann::json json() const { return nlohmann::json::parse(body, nullptr, false); }
  std::string header(const std::string& name) const {
    auto it = headers.find(name);
    return it == headers.end() ? "" : it->second;
  }
};

using Headers = std::vector<std::pair<std::string, std::string>>;

// `from` is the loopback address the client connects from (127.0.0.1 unless given), so that a
// test may play several clients.
HttpAnswer request(unsigned short port, const std::string& method, const std::string& target,
                   const std::string& body = "", const Headers& headers = {}, const std::string& from = "");
HttpAnswer postJson(unsigned short port, const std::string& target, const nlohmann::json& body,
                    const Headers& headers = {}, const std::string& from = "");

// A plain TCP connection to the server for hand-written bytes.
class RawConnection {
 public:
  explicit RawConnection(unsigned short port, const std::string& from = "");
  ~RawConnection();
  bool connected() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  // False when the server has closed (or reset) the connection.
  bool send(const std::string& bytes);
  // Everything until the server closes, or `seconds` pass.
  std::string readUntilClosed(int seconds);
  // True when the server closed the connection within `seconds`.
  bool closedByServerWithin(int seconds);

 private:
  int fd_ = -1;
};

}  // namespace pawnforge::server::testing
