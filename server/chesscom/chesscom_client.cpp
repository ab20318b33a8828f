/*
 * Fetches Chess.com API bodies, one request at a time per player. get takes a per-player mutex
 * from a reference-counted map and answers from the cache while the entry is fresh. Otherwise it
 * sends a request carrying the cached ETag and Last-Modified. It turns 304 into the cached body,
 * 200 into a stored body, 404/410 into an unknown-player failure and 429 into a bounded wait; any
 * other outcome becomes a 502.
 */
#include "server/chesscom/chesscom_client.h"

#include <charconv>
#include <thread>

#include "library/settings_rules.h"
#include "native/http_client.h"
#include "server/chesscom/chesscom_errors.h"

namespace pawnforge::server {

namespace {

using Clock = std::chrono::steady_clock;

// Retry-After in seconds (the API sends seconds); 2 s when absent or unreadable.
std::chrono::seconds retryAfterOf(const native::HttpResponse& response) {
  const auto header = response.header("Retry-After");
  long seconds = 0;
  if (header) {
    // from_chars reads a leading integer: 7 gives 7 s, while 0, a negative value or text that does
    // not start with a digit falls back to 2 s.
    auto [end, error] = std::from_chars(header->data(), header->data() + header->size(), seconds);
    if (error != std::errc() || seconds < 0) seconds = 0;
  }
  return std::chrono::seconds(seconds > 0 ? seconds : 2);
}

}  // namespace

std::string chessComUserAgent(std::string_view contact) {
  return "Pawnforge/" + std::string(library::kAppVersion) + " (+" + std::string(contact) + ")";
}

std::string encodePathSegment(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : text) {
    // Each byte is encoded on its own, so a space becomes %20 and a two-byte UTF-8 character
    // becomes two escapes.
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

ChessComClient::ChessComClient(ChessComOptions options) : options_(std::move(options)), cache_(options_.cacheBytes) {
  while (options_.baseUrl.ends_with('/')) options_.baseUrl.pop_back();
}

std::shared_ptr<std::mutex> ChessComClient::lockFor(const std::string& player) {
  std::lock_guard lock(locksMutex_);
  auto& [mutex, users] = locks_[player];
  // The mutex is created on first use and shared out, so a holder keeps it alive even after its
  // entry is erased. The count tracks both holders and waiters.
  if (!mutex) mutex = std::make_shared<std::mutex>();
  ++users;
  return mutex;
}

void ChessComClient::releaseLock(const std::string& player) {
  std::lock_guard lock(locksMutex_);
  auto entry = locks_.find(player);
  if (entry != locks_.end() && --entry->second.second == 0) locks_.erase(entry);
}

Result<std::string, ChessComFailure> ChessComClient::get(const std::string& path, const std::string& player,
                                                          std::string_view shownName) {
  auto playerLock = lockFor(player);
  std::unique_lock serial(*playerLock);
  // On every return, the destructor unlocks the player's mutex and only then drops its count, so
  // the map entry is never erased while this call still holds the lock.
  struct Release {
    ChessComClient& client;
    const std::string& player;
    std::unique_lock<std::mutex>& serial;
    ~Release() {
      serial.unlock();
      client.releaseLock(player);
    }
  } release{*this, player, serial};

  auto cached = cache_.find(path);
  if (cached && Clock::now() - cached->fetchedAt < options_.freshFor) return std::move(cached->body);

  native::HttpRequest request;
  request.url = options_.baseUrl + path;
  request.headers = {{"User-Agent", options_.userAgent}, {"Accept", "application/json"}};
  if (cached && !cached->etag.empty()) request.headers.emplace_back("If-None-Match", cached->etag);
  if (cached && !cached->lastModified.empty()) request.headers.emplace_back("If-Modified-Since", cached->lastModified);
  request.totalTimeout = options_.timeout;
  // Connection setup gets at most 5 s, or less when the whole timeout is shorter.
  request.connectTimeout = std::min(options_.timeout, std::chrono::milliseconds(5000));
  // Plain http only to a stand-in on this machine.
  request.requireHttps = true;

  // One deadline covers all 429 waits in this call. With 3 s allowed and a Retry-After of 2, the
  // first wait is taken; a second 2 s wait would pass the deadline, so it returns 429 with a 2 s
  // retry.
  const auto giveUpAt = Clock::now() + options_.maxThrottleWait;
  for (;;) {
    ++sent_;
    auto response = native::httpFetch(request);
    if (!response) return fail(ChessComFailure{502, kChessComUnreachable});
    const long status = response->status;
    // A 304 without a cached entry falls through to the final 502.
    if (status == 304 && cached) {
      cache_.refresh(path, Clock::now());
      return std::move(cached->body);
    }
    if (status == 200) {
      CachedAnswer answer{response->body, response->header("ETag").value_or(""),
                          response->header("Last-Modified").value_or(""), Clock::now()};
      cache_.store(path, std::move(answer));
      return std::move(response->body);
    }
    if (status == 404 || status == 410) return fail(ChessComFailure{404, unknownPlayerMessage(shownName)});
    if (status == 429) {
      // Asked to slow down: wait as told while the bound allows, then give the client the wait.
      const auto wait = retryAfterOf(*response);
      if (Clock::now() + wait > giveUpAt) return fail(ChessComFailure{429, kChessComThrottled, wait});
      std::this_thread::sleep_for(wait);
      continue;
    }
    return fail(ChessComFailure{502, kChessComUnreachable});
  }
}

}  // namespace pawnforge::server
