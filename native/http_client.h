// The one outgoing HTTP(S) client of the native programs, on libcurl: a request with its time
// limits answered in memory (API calls), or a body streamed to a file with progress (downloads).
// Calls block the calling thread; any thread may call, each call uses its own connection.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chess/result.h"

namespace pawnforge::native {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method = "GET";  // GET, POST, PUT, DELETE…; a body is sent when not empty
  std::string url;
  HttpHeaders headers;         // e.g. {"Content-Type", "application/json"}, {"If-None-Match", etag}
  std::string body;
  std::chrono::milliseconds totalTimeout{30000};   // the whole exchange, body included
  std::chrono::milliseconds connectTimeout{10000};
  // Refuse plain http:// (and redirects to it) unless the host is the loopback.
  bool requireHttps = false;
  uint64_t maxBodyBytes = 16u << 20;  // larger answers fail instead of filling memory or disk
};

struct HttpResponse {
  long status = 0;
  HttpHeaders headers;  // of the final answer after redirects, names as received
  std::string body;     // empty for downloads

  // The first header of that name (case-insensitive), e.g. header("ETag").
  std::optional<std::string> header(std::string_view name) const;
};

struct DownloadProgress {
  // Once, before the first chunk: the announced length, nothing when the server gave none.
  std::function<void(std::optional<uint64_t> contentLength)> started;
  // After each chunk written to the file.
  std::function<void(uint64_t chunkLength)> chunk;
};

// True for http(s) addresses whose host is 127.0.0.0/8, ::1 or "localhost".
bool isLoopbackUrl(std::string_view url);

// Sends the request and answers whatever status came back, the body in memory. Fails (French
// text, or libcurl's own) on a refused address, a time limit, a network error or a body over
// the limit.
Result<HttpResponse, std::string> httpFetch(const HttpRequest& request);

// Streams the body of a 2xx answer into `file` (created or truncated), reporting progress.
// Any other status is a failure ("Réponse HTTP 404"); on failure the file may hold a part.
Result<HttpResponse, std::string> httpDownload(const HttpRequest& request, const std::filesystem::path& file,
                                               const DownloadProgress& progress = {});

}  // namespace pawnforge::native
