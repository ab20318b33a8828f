// The responses the server sends: text (JSON, errors) or a file streamed from the web root.
#pragma once

#include <boost/beast/http.hpp>
#include <functional>
#include <variant>

#include "json/records_json.h"

namespace pawnforge::server {

namespace http = boost::beast::http;

using Request = http::request<http::string_body>;
using StringResponse = http::response<http::string_body>;
using FileResponse = http::response<http::file_body>;
using Reply = std::variant<StringResponse, FileResponse>;
using ReplyHandler = std::function<void(Reply)>;

// A JSON response that no cache keeps.
StringResponse jsonResponse(unsigned status, const records::Json& body, unsigned version);

// Header and connection access whichever kind of response it is.
template <class F>
decltype(auto) withMessage(Reply& reply, F&& f) {
  return std::visit([&](auto& response) -> decltype(auto) { return f(response); }, reply);
}

}  // namespace pawnforge::server
