/*
 * Runs one blocking libcurl easy transfer per call. httpFetch and httpDownload each build a fresh
 * Transfer and pass it to perform, which checks the URL scheme, sets the options and callbacks,
 * runs the transfer and turns libcurl's outcome into a French error text. During the transfer,
 * onHeader rebuilds the header list of the latest answer. onBody enforces the byte limit, then
 * either appends to the in-memory body or writes to the open file and reports progress. The
 * Transfer is the only state the callbacks share with perform: perform sets its curl and request
 * pointers before curl_easy_perform, and only httpDownload sets file and progress.
 */
#include "native/http_client.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>

#include "native/os_error.h"

namespace pawnforge::native {
namespace {

using CurlHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// Compares byte by byte after tolower on unsigned char, so only ASCII letters fold: "ETag" matches
// "etag", and strings of different lengths never match.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  }
  return true;
}

// Parses the whole URL with libcurl's URL API and returns one part of it, or nothing when the URL
// does not parse or has no such part. The text is copied before curl_free releases libcurl's
// buffer.
std::optional<std::string> urlPart(std::string_view url, CURLUPart part) {
  UrlHandle handle(curl_url(), curl_url_cleanup);
  if (!handle || curl_url_set(handle.get(), CURLUPART_URL, std::string(url).c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* text = nullptr;
  if (curl_url_get(handle.get(), part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  std::string value(text);
  curl_free(text);
  return value;
}

// Everything one transfer shares with libcurl's callbacks.
struct Transfer {
  CURL* curl = nullptr;
  const HttpRequest* request = nullptr;
  HttpResponse response;
  std::FILE* file = nullptr;
  const DownloadProgress* progress = nullptr;
  // Limits progress->started to one call per download: the first body chunk sets it, and perform
  // checks it after a transfer that had no body.
  bool startedReported = false;
  // Counts the body bytes accepted so far across all chunks; it is checked against maxBodyBytes
  // before each new chunk is taken.
  uint64_t received = 0;
  std::string failure;  // set by a callback that stopped the transfer
};

// libcurl calls this once per header line, status line included; returning anything other than
// size*count would abort the transfer. Lines without a colon, such as the blank line that ends the
// headers, are skipped. "Content-Type:  text/html\r\n" is stored as ("Content-Type", "text/html").
size_t onHeader(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  std::string_view line(data, size * count);
  if (line.starts_with("HTTP/")) {
    transfer->response.headers.clear();  // a new answer after a redirect or a 100 Continue
  } else if (const size_t colon = line.find(':'); colon != std::string_view::npos) {
    std::string_view value = line.substr(colon + 1);
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t')) value.remove_prefix(1);
    while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' ')) value.remove_suffix(1);
    transfer->response.headers.emplace_back(std::string(line.substr(0, colon)), std::string(value));
  }
  return size * count;
}

// The limit is checked before a chunk is kept: with a limit of 10 and 8 bytes already received, a
// 4-byte chunk stops the transfer. Returning CURL_WRITEFUNC_ERROR makes curl_easy_perform fail,
// and the text saved in failure is reported in place of libcurl's.
size_t onBody(char* data, size_t size, size_t count, void* user) {
  auto* transfer = static_cast<Transfer*>(user);
  const size_t length = size * count;
  if (transfer->received + length > transfer->request->maxBodyBytes) {
    transfer->failure = "Réponse trop volumineuse";
    return CURL_WRITEFUNC_ERROR;
  }
  transfer->received += length;
  if (!transfer->file) {
    transfer->response.body.append(data, length);
    return length;
  }
  if (!transfer->startedReported) {
    transfer->startedReported = true;
    // The headers are complete by the first chunk, so the announced length can be read here;
    // libcurl's -1 means no length was given, which is passed on as nullopt.
    curl_off_t length = -1;
    curl_easy_getinfo(transfer->curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    if (transfer->progress->started) {
      transfer->progress->started(length >= 0 ? std::optional<uint64_t>(static_cast<uint64_t>(length)) : std::nullopt);
    }
  }
  // A short write fails the transfer. fwrite need not set errno, so EIO stands in when errno is 0.
  if (std::fwrite(data, 1, length, transfer->file) != length) {
    transfer->failure = osErrorText(errno ? errno : EIO);
    return CURL_WRITEFUNC_ERROR;
  }
  if (transfer->progress->chunk) transfer->progress->chunk(length);
  return length;
}

Result<HttpResponse, std::string> perform(const HttpRequest& request, Transfer& transfer) {
  static std::once_flag globalInit;
  // call_once runs curl_global_init once per process, even when the first calls race on several
  // threads.
  std::call_once(globalInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  const auto scheme = urlPart(request.url, CURLUPART_SCHEME);
  if (!scheme || (*scheme != "https" && *scheme != "http")) return fail("Adresse invalide : " + request.url);
  const bool plainAllowed = !request.requireHttps || isLoopbackUrl(request.url);
  if (*scheme == "http" && !plainAllowed) return fail("Adresse refusée, HTTPS obligatoire : " + request.url);

  CurlHandle curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(std::string("libcurl indisponible"));
  CURL* c = curl.get();
  transfer.curl = c;
  transfer.request = &request;
  curl_easy_setopt(c, CURLOPT_URL, request.url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
  // A redirect may not lead from HTTPS back to plain HTTP where HTTPS is required.
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, request.requireHttps ? "https" : "http,https");
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // time limits without SIGALRM, safe on any thread
  curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, static_cast<long>(request.totalTimeout.count()));
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(request.connectTimeout.count()));
  // Answers in memory may come compressed; a download is kept byte for byte as served (a
  // signature covers those bytes), so it asks for no encoding.
  if (!transfer.file) curl_easy_setopt(c, CURLOPT_ACCEPT_ENCODING, "");
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Pawnforge");
  curl_easy_setopt(c, CURLOPT_HEADERFUNCTION, onHeader);
  curl_easy_setopt(c, CURLOPT_HEADERDATA, &transfer);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, onBody);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // Lets libcurl refuse an answer whose announced size is over the limit; that case is reported as
  // CURLE_FILESIZE_EXCEEDED below.
  if (request.maxBodyBytes > 0) {
    curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(request.maxBodyBytes));
  }
  if (request.method != "GET") curl_easy_setopt(c, CURLOPT_CUSTOMREQUEST, request.method.c_str());
  if (!request.body.empty()) {
    // libcurl does not copy POSTFIELDS, so request.body must stay alive and unchanged until
    // curl_easy_perform returns, which holds while perform runs.
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, request.body.data());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
  }
  HeaderList headers(nullptr, curl_slist_free_all);
  for (const auto& [name, value] : request.headers) {
    const std::string line = name + ": " + value;
    curl_slist* next = curl_slist_append(headers.get(), line.c_str());
    if (!next) return fail(std::string("libcurl indisponible"));
    // Once the list is non-empty, next is the same head the pointer already holds, so it is
    // released before the reset to avoid freeing it. If an append fails, the earlier list is still
    // owned and gets freed.
    headers.release();
    headers.reset(next);
  }
  if (headers) curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
  // Only a download turns a 4xx or 5xx status into a failure, so an error page never lands in the
  // file; httpFetch returns whatever status came back.
  if (transfer.file) curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);

  const CURLcode code = curl_easy_perform(c);
  // The status is read even after a failure, so the HTTP error text below can quote it.
  curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &transfer.response.status);
  if (code != CURLE_OK) {
    // A callback's own reason comes first, because its abort shows up only as a generic write
    // error code.
    if (!transfer.failure.empty()) return fail(transfer.failure);
    if (code == CURLE_HTTP_RETURNED_ERROR) return fail("Réponse HTTP " + std::to_string(transfer.response.status));
    if (code == CURLE_OPERATION_TIMEDOUT) return fail("Délai dépassé : " + request.url);
    if (code == CURLE_FILESIZE_EXCEEDED) return fail(std::string("Réponse trop volumineuse"));
    // This code comes from a redirect to a scheme outside the allowed list, such as HTTPS to HTTP
    // when HTTPS is required.
    if (code == CURLE_UNSUPPORTED_PROTOCOL) return fail("Adresse refusée, HTTPS obligatoire : " + request.url);
    return fail(std::string(curl_easy_strerror(code)));
  }
  // A download with an empty body never reaches onBody, so started is called here without a
  // length.
  if (transfer.file && !transfer.startedReported && transfer.progress->started) transfer.progress->started(std::nullopt);
  return std::move(transfer.response);
}

}  // namespace

std::optional<std::string> HttpResponse::header(std::string_view name) const {
  for (const auto& [key, value] : headers) {
    if (equalsIgnoringCase(key, name)) return value;
  }
  return std::nullopt;
}

bool isLoopbackUrl(std::string_view url) {
  const auto host = urlPart(url, CURLUPART_HOST);
  if (!host) return false;
  if (*host == "localhost" || *host == "[::1]") return true;
  in_addr address{};
  return ::inet_pton(AF_INET, host->c_str(), &address) == 1 && (ntohl(address.s_addr) >> 24) == 127;
}

Result<HttpResponse, std::string> httpFetch(const HttpRequest& request) {
  Transfer transfer;
  return perform(request, transfer);
}

Result<HttpResponse, std::string> httpDownload(const HttpRequest& request, const std::filesystem::path& file,
                                               const DownloadProgress& progress) {
  // The "e" mode flag, a glibc extension, opens the file close-on-exec, so child processes do not
  // inherit it.
  std::unique_ptr<std::FILE, decltype(&std::fclose)> out(std::fopen(file.c_str(), "wbe"), std::fclose);
  if (!out) return fail(osErrorText(errno));
  Transfer transfer;
  transfer.file = out.get();
  transfer.progress = &progress;
  auto response = perform(request, transfer);
  // On failure the deleter closes the file and leaves any partial content in place.
  if (!response) return response;
  // Flushing and fsync put the bytes on disk before success is reported. release() hands the
  // stream to fclose so the deleter does not close it a second time.
  if (std::fflush(out.get()) != 0 || ::fsync(fileno(out.get())) != 0) return fail(osErrorText(errno));
  if (std::fclose(out.release()) != 0) return fail(osErrorText(errno));
  return response;
}

}  // namespace pawnforge::native
