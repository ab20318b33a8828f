// Who a request comes from, for the limits that protect other clients: the connection's address,
// or behind a trusted reverse proxy the address that proxy forwards. A header the client writes
// itself (X-PF-Client) identifies an installation but is never a key for a limit.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::server {

// The key of one client: an IPv4 address, or an IPv6 address cut to its /64 network (one
// machine usually owns a whole /64). IPv4 addresses mapped into IPv6 count as IPv4.
std::string addressKey(std::string_view address);

// `forwardedFor` is the X-Forwarded-For header; it is read only when the connection comes from
// `trustedProxy`, and then its last entry (the one the proxy added) names the client.
std::string clientAddress(std::string_view remoteAddress, std::string_view forwardedFor,
                          std::string_view trustedProxy);

}  // namespace pawnforge::server
