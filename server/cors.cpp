/*
 * Builds the allowed origin list once at construction, and allows answers by exact string match
 * against it.
 */
#include "server/cors.h"

#include <algorithm>

namespace pawnforge::server {

CorsPolicy::CorsPolicy(std::string_view host, unsigned short port) {
  origins_ = {"pawnforge://localhost", "http://127.0.0.1:4101"};
  const std::string suffix = ":" + std::to_string(port);
  const bool ipv6 = host.find(':') != std::string_view::npos;
  origins_.push_back("http://" + (ipv6 ? "[" + std::string(host) + "]" : std::string(host)) + suffix);
  // A loopback server is reached by either name.
  if (host == "127.0.0.1" || host == "localhost") {
    origins_.push_back("http://localhost" + suffix);
    origins_.push_back("http://127.0.0.1" + suffix);
  }
  std::sort(origins_.begin(), origins_.end());
  origins_.erase(std::unique(origins_.begin(), origins_.end()), origins_.end());
}

bool CorsPolicy::allows(std::string_view origin) const {
  // The match is exact and case-sensitive, so an origin with a trailing slash or different case is
  // refused.
  return std::find(origins_.begin(), origins_.end(), origin) != origins_.end();
}

}  // namespace pawnforge::server
