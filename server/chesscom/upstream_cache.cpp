/*
 * Implements a byte-bounded LRU cache. entries_ maps each path to its answer and to its node in
 * uses_, a list ordered most recent first, so a hit moves its node to the front in constant time
 * and eviction takes the back. Every public method takes mutex_, and dropLocked expects the caller
 * to hold it. bytes_ stays equal to the sum of sizeOf over the kept entries.
 */
#include "server/chesscom/upstream_cache.h"

namespace pawnforge::server {

std::size_t UpstreamCache::sizeOf(const std::string& path, const CachedAnswer& answer) {
  // The path counts twice because it is stored both as map key and in the list, and 64 bytes stand
  // for overhead; a 1000-byte body at a 20-character path with no headers counts 1104.
  return path.size() * 2 + answer.body.size() + answer.etag.size() + answer.lastModified.size() + 64;
}

void UpstreamCache::dropLocked(std::unordered_map<std::string, Entry>::iterator entry) {
  bytes_ -= sizeOf(entry->first, entry->second.answer);
  uses_.erase(entry->second.use);
  entries_.erase(entry);
}

std::optional<CachedAnswer> UpstreamCache::find(const std::string& path) {
  std::lock_guard lock(mutex_);
  auto entry = entries_.find(path);
  if (entry == entries_.end()) return std::nullopt;
  // splice moves the node without invalidating the iterator the entry holds.
  uses_.splice(uses_.begin(), uses_, entry->second.use);
  return entry->second.answer;
}

void UpstreamCache::store(const std::string& path, CachedAnswer answer) {
  std::lock_guard lock(mutex_);
  // The old entry is dropped first so its bytes are not counted twice; an oversized replacement
  // therefore also removes the old answer.
  if (auto old = entries_.find(path); old != entries_.end()) dropLocked(old);
  const std::size_t size = sizeOf(path, answer);
  if (size > maxBytes_) return;
  while (bytes_ + size > maxBytes_ && !uses_.empty()) dropLocked(entries_.find(uses_.back()));
  uses_.push_front(path);
  entries_.emplace(path, Entry{std::move(answer), uses_.begin()});
  bytes_ += size;
}

void UpstreamCache::refresh(const std::string& path, std::chrono::steady_clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Only the fetch time changes; the use order stays as it was.
  if (auto entry = entries_.find(path); entry != entries_.end()) entry->second.answer.fetchedAt = now;
}

std::size_t UpstreamCache::bytes() const {
  std::lock_guard lock(mutex_);
  return bytes_;
}

}  // namespace pawnforge::server
