// The web mirror's page carries the server's mark, <meta name="pawnforge-server"
// content="same-origin">: the page then talks to the server it came from, whatever port or proxy
// it was reached through.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::server {

inline constexpr std::string_view kServedPageMark = R"(<meta name="pawnforge-server" content="same-origin">)";

// The HTML text with the mark as the first element of its head (after the doctype when it has no
// head); unchanged when it already carries the mark.
std::string markServedPage(std::string_view html);

}  // namespace pawnforge::server
