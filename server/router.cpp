/*
 * Dispatches each HTTP request. The host is checked first. Paths outside /api/ are served as
 * static files, and API preflights are answered. Everything else passes the per-client rate
 * limiter before the fixed API routes. Every reply, synchronous or delivered later by an
 * asynchronous handler, goes through one finishing step that adds CORS, Vary and keep-alive
 * headers and empties HEAD bodies.
 */
#include "server/router.h"

#include <array>
#include <string_view>

#include "server/api_error.h"
#include "server/api_handlers.h"
#include "server/chesscom/chesscom_errors.h"
#include "server/client_address.h"
#include "server/web_files.h"

namespace pawnforge::server {

namespace beast = boost::beast;

namespace {

// Maps one exact path to one accepted method and its engine handler. The loop in route compares
// the path first, so a wrong method on a known path gets 405 rather than 404.
struct ApiRoute {
  std::string_view path;
  http::verb method;
  void (*engineHandler)(EngineService&, const ApiCaller&, const std::string&, JsonReply);
};

constexpr std::string_view kHealth = "/api/health";
constexpr std::string_view kCoachExplain = "/api/coach/explain";
// Matched as a prefix: what follows the trailing slash is handed to readProfileQuery along with
// the query string.
constexpr std::string_view kChessComProfile = "/api/chesscom/profile/";
constexpr std::string_view kChessComScan = "/api/chesscom/scan";
constexpr std::array<ApiRoute, 3> kEngineRoutes{{
    {"/api/engine/analyze", http::verb::post, handleAnalyze},
    {"/api/engine/bot-move", http::verb::post, handleBotMove},
    {"/api/engine/game-review", http::verb::post, handleGameReview},
}};

// The page runs only its own scripts (the chess core's bindings build their call stubs at run
// time, hence 'unsafe-eval'), may reach its own server and the AI providers the user configures
// (any address); nothing may frame it, and it never leaks its address.
constexpr std::string_view kContentSecurityPolicy =
    "default-src 'self'; script-src 'self' 'unsafe-eval' 'wasm-unsafe-eval'; style-src 'self' 'unsafe-inline'; "
    "img-src 'self' data: blob:; font-src 'self' data:; connect-src 'self' http: https: ws: wss:; "
    "worker-src 'self' blob:; object-src 'none'; base-uri 'none'; form-action 'self'; frame-ancestors 'none'";

// Origin is added to Vary even when the origin is refused, because the answer differs by origin:
// "Accept-Encoding" becomes "Accept-Encoding, Origin". Allow-Origin echoes the request's origin
// only when the policy allows it.
void addCors(const SharedState& state, const Request& request, Reply& reply) {
  const auto origin = request[http::field::origin];
  withMessage(reply, [&](auto& header) {
    const auto vary = header[http::field::vary];
    header.set(http::field::vary, vary.empty() ? std::string("Origin") : std::string(vary) + ", Origin");
    if (!origin.empty() && state.cors.allows(origin)) header.set(http::field::access_control_allow_origin, origin);
  });
}

// Drops parameters after ';' and trailing blanks, then compares without case. For example,
// "Application/JSON ; charset=utf-8" becomes "Application/JSON" and matches. An empty header gives
// npos, hence an empty type and false.
bool isJson(std::string_view contentType) {
  const std::string_view type = contentType.substr(0, contentType.find(';'));
  const auto last = type.find_last_not_of(" \t");
  return beast::iequals(type.substr(0, last == std::string_view::npos ? 0 : last + 1), "application/json");
}

// A zero or negative delay is sent as 1 second.
void setRetryAfter(StringResponse& response, std::chrono::seconds after) {
  response.set(http::field::retry_after, std::to_string(std::max<long long>(1, after.count())));
}

StringResponse jsonError(unsigned status, const std::string& message, unsigned version) {
  return jsonResponse(status, errorBody(message), version);
}

// A request with no origin or a refused one gets 403. The 204 answer carries no Allow-Origin here;
// finish adds it through addCors.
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

// Any status other than 400 or 403 gets the not-found message, while the caller keeps the status
// itself.
const char* staticFileError(unsigned status) {
  if (status == 400) return kBadPath;
  if (status == 403) return kForbiddenPath;
  return kNotFound;
}

// Only GET and HEAD are served; other methods get 405 with an Allow header.
Reply serveFile(SharedState& state, const Request& request) {
  if (request.method() != http::verb::get && request.method() != http::verb::head)
    return methodNotAllowed(request, "GET, HEAD");
  auto file = state.webFiles.find(request.target(), acceptedEncodings(request[http::field::accept_encoding]));
  if (!file) return jsonError(file.error(), staticFileError(file.error()), request.version());

  auto setHeaders = [&](auto& response) {
    response.set(http::field::content_type, file->contentType);
    response.set(http::field::cache_control, file->cacheControl);
    response.set(http::field::etag, file->etag);
    response.set(http::field::last_modified, file->lastModified);
    // Compressed siblings may exist for any file: caches keep one copy per encoding.
    response.set(http::field::vary, "Accept-Encoding");
    if (!file->contentEncoding.empty()) response.set(http::field::content_encoding, file->contentEncoding);
    response.set("X-Content-Type-Options", "nosniff");
    if (file->html) {
      response.set("Content-Security-Policy", kContentSecurityPolicy);
      response.set("Referrer-Policy", "no-referrer");
      response.set("X-Frame-Options", "DENY");
    }
  };
  // The browser's copy is current: headers only. If-None-Match wins over If-Modified-Since.
  const auto ifNoneMatch = request[http::field::if_none_match];
  // If-Modified-Since is compared as exact text against the file's Last-Modified value, not as a
  // date.
  const bool current = !ifNoneMatch.empty() ? etagMatches(ifNoneMatch, file->etag)
                                            : request[http::field::if_modified_since] == file->lastModified;
  if (current) {
    StringResponse response{http::status::not_modified, request.version()};
    setHeaders(response);
    return response;
  }
  // HEAD and in-memory files build a string response. Content-Length is set to the file's size
  // even when no body is attached, so HEAD reports the real length.
  if (request.method() == http::verb::head || file->text) {
    StringResponse response{http::status::ok, request.version()};
    setHeaders(response);
    if (file->text && request.method() != http::verb::head) response.body() = *file->text;
    response.content_length(file->size);
    return response;
  }
  // Otherwise the body is streamed from disk. If the file cannot be opened at this point, the
  // answer is 404.
  http::file_body::value_type body;
  boost::beast::error_code error;
  body.open(file->path.c_str(), boost::beast::file_mode::scan, error);
  if (error) return jsonError(404, kNotFound, request.version());
  FileResponse response{std::piecewise_construct, std::make_tuple(std::move(body)),
                        std::make_tuple(http::status::ok, request.version())};
  setHeaders(response);
  // The length comes from the opened file, not from file->size.
  response.content_length(response.body().size());
  return response;
}

}  // namespace

// Built without a request, so it uses HTTP/1.1 (version 11) and always closes the connection.
StringResponse refusalResponse(unsigned status, const std::string& message) {
  auto response = jsonError(status, message, 11);
  response.keep_alive(false);
  return response;
}

void route(SharedState& state, Request request, const ClientConnection& connection, ReplyHandler done) {
  // The request lives in a shared_ptr so that finish, copied into asynchronous callbacks, keeps it
  // valid after route has returned.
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

  // A page served under a foreign name (DNS rebinding) must not reach this server.
  if (!state.hosts.allows(req[http::field::host], version)) return finish(jsonError(403, kForbiddenHost, version));
  // Static files and, just below, preflights are answered before the rate limiter, so only API
  // calls count against a client.
  if (!path.starts_with("/api/")) return finish(serveFile(state, req));
  if (req.method() == http::verb::options) return finish(preflight(state, req));

  const std::string client = clientAddress(connection.remoteAddress, req["X-Forwarded-For"], state.config.trustedProxy);
  // A refused request gets 429 with the limiter's own Retry-After.
  if (!state.limiter.admit(client)) {
    auto response = jsonError(429, kTooManyRequests, version);
    setRetryAfter(response, state.limiter.retryAfter());
    return finish(std::move(response));
  }

  // Accepts both GET and HEAD. A HEAD answer keeps the body's length but its body is cleared by
  // finish.
  if (path == kHealth) {
    if (req.method() != http::verb::get && req.method() != http::verb::head) return finish(methodNotAllowed(req, "GET"));
    return finish(jsonResponse(200, healthBody(state.engines), version));
  }
  if (path == kCoachExplain) {
    if (req.method() != http::verb::post) return finish(methodNotAllowed(req, "POST"));
    if (!isJson(req[http::field::content_type])) return finish(jsonError(415, kJsonRequired, version));
    // A false return means the coach took nothing, so this answers 503 at once. Otherwise the
    // callback finishes the reply later and route returns without answering.
    auto answered = state.coach.ask(req.body(), [finish, version](CoachReply reply) {
      finish(jsonResponse(reply.status, reply.body, version));
    });
    if (!answered) {
      auto response = jsonError(503, kCoachBusy, version);
      setRetryAfter(response, std::chrono::seconds(5));
      return finish(std::move(response));
    }
    return;
  }
  // Shared by the chess.com and engine routes. Retry-After is added only when the answer carries a
  // positive delay.
  auto reply = [finish, version](ApiAnswer answer) {
    auto response = jsonResponse(answer.status, answer.body, version);
    if (answer.retryAfter.count() > 0) setRetryAfter(response, answer.retryAfter);
    finish(std::move(response));
  };
  if (path.starts_with(kChessComProfile)) {
    if (req.method() != http::verb::get && req.method() != http::verb::head) return finish(methodNotAllowed(req, "GET"));
    // Everything after the first '?', or nothing when the target has no query.
    const auto query = target.find('?') == std::string_view::npos ? std::string_view{} : target.substr(target.find('?') + 1);
    auto asked = readProfileQuery(path.substr(kChessComProfile.size()), query);
    if (!asked) return finish(jsonError(400, asked.error(), version));
    if (!state.chesscom.profile(std::move(*asked), reply)) {
      auto response = jsonError(503, kChessComBusy, version);
      setRetryAfter(response, std::chrono::seconds(5));
      return finish(std::move(response));
    }
    return;
  }
  if (path == kChessComScan) {
    if (req.method() != http::verb::post) return finish(methodNotAllowed(req, "POST"));
    if (!isJson(req[http::field::content_type])) return finish(jsonError(415, kJsonRequired, version));
    auto scan = diagnostic::readScanRequest(req.body());
    if (!scan) return finish(jsonError(400, scan.error(), version));
    // The scan's answer arrives through reply. connection.gone travels with the caller's address.
    return state.chesscom.scan(state.engines, ApiCaller{client, connection.gone}, std::move(*scan), reply);
  }
  for (const auto& api : kEngineRoutes) {
    if (path != api.path) continue;
    if (req.method() != api.method) return finish(methodNotAllowed(req, "POST"));
    // A cross-site form or text/plain POST needs no preflight; JSON does, which CORS then judges.
    if (!isJson(req[http::field::content_type])) return finish(jsonError(415, kJsonRequired, version));
    return api.engineHandler(state.engines, ApiCaller{client, connection.gone}, req.body(), std::move(reply));
  }
  // An /api/ path that matches no route, whatever its method, gets 404.
  return finish(jsonError(404, kNotFound, version));
}

}  // namespace pawnforge::server
