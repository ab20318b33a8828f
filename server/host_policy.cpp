/*
 * Reduces Host header values to a bare lower-case name and checks them against an allowed list.
 * The constructor puts its loopback names, the listening address and the extra names through the
 * same hostName reduction, so allows compares like with like. A server listening on every address
 * also accepts any address literal.
 */
#include "server/host_policy.h"

#include <algorithm>
#include <boost/asio/ip/address.hpp>

namespace pawnforge::server {

namespace {

std::string lower(std::string_view text) {
  std::string out(text);
  // Lowers ASCII letters only, whatever the locale; every other byte passes through unchanged.
  for (auto& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

bool isAddress(const std::string& name) {
  boost::system::error_code error;
  boost::asio::ip::make_address(name, error);
  return !error;
}

bool isPort(std::string_view text) {
  // Accepts one to five digits; the value itself is not checked against 65535, so "99999" passes.
  return !text.empty() && text.size() <= 5 && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::string hostName(std::string_view host) {
  // Bracketed IPv6: "[::1]:8080" gives "::1". Anything after ']' other than a colon followed by
  // digits makes the header malformed.
  if (host.starts_with('[')) {
    const auto close = host.find(']');
    if (close == std::string_view::npos) return {};
    const std::string_view rest = host.substr(close + 1);
    if (!rest.empty() && !(rest.front() == ':' && isPort(rest.substr(1)))) return {};
    return lower(host.substr(1, close - 1));
  }
  const auto colon = host.find(':');
  // The first colon splits name from port, so an IPv6 literal without brackets, such as "::1",
  // comes out malformed here.
  if (colon != std::string_view::npos && !isPort(host.substr(colon + 1))) return {};
  std::string name = lower(host.substr(0, colon));
  // A fully qualified name may end with a dot.
  if (name.ends_with('.')) name.pop_back();
  return name;
}

HostPolicy::HostPolicy(std::string_view listenAddress, const std::vector<std::string>& extraNames) {
  names_ = {"localhost", "127.0.0.1", "::1"};
  // A listening address with a colon but no brackets is IPv6, so it is wrapped to let hostName
  // split it. "::" comes back as "::" and marks every address.
  const std::string own = hostName(listenAddress.find(':') != std::string_view::npos && !listenAddress.starts_with('[')
                                       ? "[" + std::string(listenAddress) + "]"
                                       : std::string(listenAddress));
  anyAddress_ = own == "0.0.0.0" || own == "::";
  if (!own.empty() && !anyAddress_) names_.push_back(own);
  // A malformed extra name becomes an empty entry, which never matches because allows rejects
  // empty names first.
  for (const auto& name : extraNames) names_.push_back(hostName(name));
}

bool HostPolicy::allows(std::string_view host, unsigned httpVersion) const {
  // Beast encodes HTTP/1.1 as 11, so only 1.0 and earlier pass without a Host header.
  if (host.empty()) return httpVersion < 11;
  const std::string name = hostName(host);
  if (name.empty()) return false;
  if (std::find(names_.begin(), names_.end(), name) != names_.end()) return true;
  return anyAddress_ && isAddress(name);
}

}  // namespace pawnforge::server
