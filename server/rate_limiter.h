// Requests per client over time: a token bucket per client key (the client's address, see
// client_address.h). Shared by every connection, so it locks.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pawnforge::server {

class RateLimiter {
 public:
  using Clock = std::chrono::steady_clock;

  // `perMinute` requests a minute, with bursts of as many; 0 lets everything through.
  explicit RateLimiter(unsigned perMinute) : perMinute_(perMinute) {}

  // True when the client may make one more request now (and counts it).
  bool admit(const std::string& client, Clock::time_point now = Clock::now());

  std::size_t trackedClients() const;

  // How long a refused client waits for its next request.
  std::chrono::seconds retryAfter() const;

 private:
  struct Bucket {
    double tokens;
    Clock::time_point updated;
  };

  void forgetIdleClients(Clock::time_point now);

  unsigned perMinute_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Bucket> buckets_;
};

}  // namespace pawnforge::server
