/*
 * Derives the per-client key used by the limits from a connection's address. X-Forwarded-For is
 * trusted only when the connection's own key equals the trusted proxy's key.
 */
#include "server/client_address.h"

#include <boost/asio/ip/address.hpp>

namespace pawnforge::server {

namespace ip = boost::asio::ip;

namespace {

std::string_view trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string addressKey(std::string_view address) {
  boost::system::error_code error;
  auto parsed = ip::make_address(std::string(address), error);
  // Text that does not parse as an address is used as it stands as its own key.
  if (error) return std::string(address);
  if (parsed.is_v6() && parsed.to_v6().is_v4_mapped())
    return ip::make_address_v4(ip::v4_mapped, parsed.to_v6()).to_string();
  if (parsed.is_v4()) return parsed.to_string();
  auto bytes = parsed.to_v6().to_bytes();
  // Zeroing bytes 8 to 15 keeps the first 64 bits, so 2001:db8::1 and 2001:db8::2 share the key
  // 2001:db8::/64.
  std::fill(bytes.begin() + 8, bytes.end(), 0);
  return ip::address_v6(bytes).to_string() + "/64";
}

std::string clientAddress(std::string_view remoteAddress, std::string_view forwardedFor,
                          std::string_view trustedProxy) {
  if (!trustedProxy.empty() && !forwardedFor.empty() && addressKey(remoteAddress) == addressKey(trustedProxy)) {
    // rfind takes the last comma, so for "a, b, c" only c is considered.
    const auto comma = forwardedFor.rfind(',');
    const std::string_view last = trim(comma == std::string_view::npos ? forwardedFor : forwardedFor.substr(comma + 1));
    boost::system::error_code error;
    ip::make_address(std::string(last), error);
    // An invalid last entry falls back to the connection's own address.
    if (!error) return addressKey(last);
  }
  return addressKey(remoteAddress);
}

}  // namespace pawnforge::server
