// Which Host headers the server answers: its loopback names, the address it listens on and the
// names given with --allowed-host. A web site that rebinds its own name to 127.0.0.1 sends that
// name, so its pages cannot drive the local server.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::server {

class HostPolicy {
 public:
  HostPolicy(std::string_view listenAddress, const std::vector<std::string>& extraNames);

  // `host` is the Host header as sent (a name or an address, with or without a port). An
  // empty header is allowed only for HTTP/1.0, which had none.
  bool allows(std::string_view host, unsigned httpVersion) const;

 private:
  std::vector<std::string> names_;  // lower case, IPv6 addresses without brackets
  // Listening on every address: any address literal names this server (a rebinding page can
  // only send a name).
  bool anyAddress_ = false;
};

// The host part of a Host header, lower case, without the port and the IPv6 brackets; empty
// when malformed.
std::string hostName(std::string_view host);

}  // namespace pawnforge::server
