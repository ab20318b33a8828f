// Which page origins may call the API from a browser: the desktop page, the development page
// and the server's own page.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::server {

inline constexpr std::string_view kAllowedMethods = "GET, POST, OPTIONS";
inline constexpr std::string_view kAllowedHeaders = "Content-Type, X-PF-Client, X-PF-Version";
inline constexpr std::string_view kPreflightMaxAge = "600";

class CorsPolicy {
 public:
  // The server's own origins are formed from the address it listens on.
  CorsPolicy(std::string_view host, unsigned short port);

  bool allows(std::string_view origin) const;
  const std::vector<std::string>& origins() const { return origins_; }

 private:
  std::vector<std::string> origins_;
};

}  // namespace pawnforge::server
