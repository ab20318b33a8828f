/*
 * Counts open connections overall and per address key under one mutex. open and close must be
 * paired with the same key for the counts to stay right.
 */
#include "server/connection_limits.h"

namespace pawnforge::server {

ConnectionLimits::ConnectionLimits(std::size_t total, std::size_t perClient, std::string exempt)
    : maxTotal_(total), maxPerClient_(perClient), exempt_(std::move(exempt)) {}

bool ConnectionLimits::open(const std::string& addressKey) {
  std::lock_guard lock(mutex_);
  // The total is checked before the per-client count, and the exempt key is held to it too.
  if (total_ >= maxTotal_) return false;
  auto& count = perClient_[addressKey];
  if (count >= maxPerClient_ && addressKey != exempt_) {
    // operator[] inserted a zero count for a new key; removing it means a refused client leaves no
    // entry, which only happens when the per-client limit is zero.
    if (count == 0) perClient_.erase(addressKey);
    return false;
  }
  ++count;
  ++total_;
  return true;
}

void ConnectionLimits::close(const std::string& addressKey) {
  std::lock_guard lock(mutex_);
  auto it = perClient_.find(addressKey);
  // An unknown key changes nothing.
  if (it == perClient_.end()) return;
  --total_;
  // The entry is removed at zero so the map holds only clients with open connections.
  if (--it->second == 0) perClient_.erase(it);
}

std::size_t ConnectionLimits::total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

}  // namespace pawnforge::server
