#include "server/rate_limiter.h"

#include <algorithm>

namespace pawnforge::server {

namespace {
// Past this many clients, full buckets (clients idle for a minute) are dropped, so the table
// cannot grow without bound under a flood of made-up client identifiers.
constexpr std::size_t kPruneAbove = 10000;
}  // namespace

bool RateLimiter::admit(const std::string& client, Clock::time_point now) {
  if (perMinute_ == 0) return true;
  std::lock_guard lock(mutex_);
  if (buckets_.size() > kPruneAbove) forgetIdleClients(now);
  // Still huge: a flood of identifiers within one minute; start over rather than grow.
  if (buckets_.size() > 10 * kPruneAbove) buckets_.clear();
  const double capacity = perMinute_;
  auto [it, inserted] = buckets_.try_emplace(client, Bucket{capacity, now});
  Bucket& bucket = it->second;
  if (!inserted) {
    const std::chrono::duration<double> elapsed = now - bucket.updated;
    bucket.tokens = std::min(capacity, bucket.tokens + elapsed.count() * capacity / 60.0);
    bucket.updated = now;
  }
  if (bucket.tokens < 1.0) return false;
  bucket.tokens -= 1.0;
  return true;
}

std::chrono::seconds RateLimiter::retryAfter() const {
  // One token comes back every 60 / perMinute seconds.
  if (perMinute_ == 0) return std::chrono::seconds(1);
  return std::chrono::seconds(std::max(1u, (60 + perMinute_ - 1) / perMinute_));
}

std::size_t RateLimiter::trackedClients() const {
  std::lock_guard lock(mutex_);
  return buckets_.size();
}

void RateLimiter::forgetIdleClients(Clock::time_point now) {
  std::erase_if(buckets_, [&](const auto& entry) { return now - entry.second.updated >= std::chrono::minutes(1); });
}

}  // namespace pawnforge::server
