#include "server/router.h"

#include <array>
#include <string_view>

#include "server/api_error.h"
#include "server/api_handlers.h"
#include "server/served_page.h"
#include "server/static_files.h"

namespace pawnforge::server {

namespace {

struct ApiRoute {
  std::string_view path;
  http::verb method;
  void (*engineHandler)(EngineService&, const std::string&, JsonReply);
};

constexpr std::string_view kHealth = "/api/health";
constexpr std::array<ApiRoute, 3> kEngineRoutes{{
    {"/api/engine/analyze", http::verb::post, handleAnalyze},
    {"/api/engine/bot-move", http::verb::post, handleBotMove},
    {"/api/engine/game-review", http::verb::post, handleGameReview},
}};

std::string clientKey(const Request& request, const std::string& remoteAddress) {
  const auto header = request["X-PF-Client"];
  if (!header.empty() && header.size() <= 64) return "client:" + std::string(header);
  return "address:" + remoteAddress;
}

void addCors(const SharedState& state, const Request& request, Reply& reply) {
  const auto origin = request[http::field::origin];
  withMessage(reply, [&](auto& header) {
    header.set(http::field::vary, "Origin");
    if (!origin.empty() && state.cors.allows(origin)) header.set(http::field::access_control_allow_origin, origin);
  });
}

StringResponse jsonError(unsigned status, const std::string& message, unsigned version) {
  return jsonResponse(status, errorBody(message), version);
}

Reply preflight(const SharedState& state, const Request& request) {
  const auto origin = request[http::field::origin];
  if (origin.empty() || !state.cors.allows(origin)) return jsonError(403, kForbiddenOrigin, request.version());
  StringResponse response{http::status::no_content, request.version()};
  response.set(http::field::access_control_allow_methods, kAllowedMethods);
  response.set(http::field::access_control_allow_headers, kAllowedHeaders);
  response.set(http::field::access_control_max_age, kPreflightMaxAge);
  return response;
}

Reply methodNotAllowed(const Request& request, std::string_view allow) {
  auto response = jsonError(405, kMethodNotAllowed, request.version());
  response.set(http::field::allow, allow);
  return response;
}

Reply serveFile(const SharedState& state, const Request& request) {
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return methodNotAllowed(request, "GET, HEAD");
  auto file = resolveStaticFile(state.webRoot, request.target());
  if (!file) return jsonError(file.error(), file.error() == 400 ? kBadPath : kNotFound, request.version());

  http::file_body::value_type body;
  boost::beast::error_code error;
  body.open(file->path.c_str(), boost::beast::file_mode::scan, error);
  if (error) return jsonError(404, kNotFound, request.version());
  auto size = body.size();

  auto setHeaders = [&](auto& response) {
    response.set(http::field::content_type, file->contentType);
    response.set(http::field::cache_control, file->cacheControl);
    response.set("X-Content-Type-Options", "nosniff");
    response.content_length(size);
  };
  // The page itself (a few kilobytes) goes out as text, with the server's mark.
  if (file->contentType.starts_with("text/html")) {
    std::string html(static_cast<std::size_t>(size), '\0');
    body.file().read(html.data(), html.size(), error);
    if (error) return jsonError(404, kNotFound, request.version());
    std::string page = markServedPage(html);
    size = page.size();
    StringResponse response{http::status::ok, request.version()};
    if (request.method() != http::verb::head) response.body() = std::move(page);
    setHeaders(response);
    return response;
  }
  if (request.method() == http::verb::head) {
    StringResponse response{http::status::ok, request.version()};
    setHeaders(response);
    return response;
  }
  FileResponse response{std::piecewise_construct, std::make_tuple(std::move(body)),
                        std::make_tuple(http::status::ok, request.version())};
  setHeaders(response);
  return response;
}

}  // namespace

StringResponse refusalResponse(unsigned status, const std::string& message) {
  auto response = jsonError(status, message, 11);
  response.keep_alive(false);
  return response;
}

void route(SharedState& state, Request request, const std::string& remoteAddress, ReplyHandler done) {
  auto shared = std::make_shared<const Request>(std::move(request));
  const Request& req = *shared;
  // Every reply gets the CORS and connection headers, whichever thread finishes it.
  auto finish = [&state, shared, done = std::move(done)](Reply reply) {
    addCors(state, *shared, reply);
    // A stopping server closes each connection after its answer.
    const bool keepAlive = shared->keep_alive() && !state.stopping;
    withMessage(reply, [&](auto& header) { header.keep_alive(keepAlive); });
    // A HEAD answer keeps its Content-Length but sends no body.
    if (auto* text = std::get_if<StringResponse>(&reply); text && shared->method() == http::verb::head)
      text->body().clear();
    done(std::move(reply));
  };
  const unsigned version = req.version();
  const std::string_view target = req.target();
  const std::string_view path = target.substr(0, target.find('?'));

  if (!path.starts_with("/api/")) return finish(serveFile(state, req));
  if (req.method() == http::verb::options) return finish(preflight(state, req));

  if (!state.limiter.admit(clientKey(req, remoteAddress))) {
    auto response = jsonError(429, kTooManyRequests, version);
    response.set(http::field::retry_after, "1");
    return finish(std::move(response));
  }

  if (path == kHealth) {
    if (req.method() != http::verb::get && req.method() != http::verb::head) return finish(methodNotAllowed(req, "GET"));
    return finish(jsonResponse(200, healthBody(state.engines), version));
  }
  for (const auto& api : kEngineRoutes) {
    if (path != api.path) continue;
    if (req.method() != api.method) return finish(methodNotAllowed(req, "POST"));
    auto reply = [finish, version](unsigned status, records::Json body) {
      finish(jsonResponse(status, body, version));
    };
    return api.engineHandler(state.engines, req.body(), std::move(reply));
  }
  return finish(jsonError(404, kNotFound, version));
}

}  // namespace pawnforge::server
