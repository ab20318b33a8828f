// Answers of the upstream API kept in memory by path, bounded in bytes (the least recently used
// go first), each with what a conditional request needs to revalidate it.
#pragma once

#include <chrono>
#include <cstddef>
#include <list>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace pawnforge::server {

struct CachedAnswer {
  std::string body;
  std::string etag;          // empty when the answer had none
  std::string lastModified;  // likewise
  std::chrono::steady_clock::time_point fetchedAt;
};

class UpstreamCache {
 public:
  explicit UpstreamCache(std::size_t maxBytes) : maxBytes_(maxBytes) {}

  std::optional<CachedAnswer> find(const std::string& path);
  // Keeps (or replaces) the answer for `path`; one larger than the whole bound is not kept.
  void store(const std::string& path, CachedAnswer answer);
  // The answer was confirmed current (a 304) at `now`.
  void refresh(const std::string& path, std::chrono::steady_clock::time_point now);
  std::size_t bytes() const;

 private:
  struct Entry {
    CachedAnswer answer;
    std::list<std::string>::iterator use;
  };
  static std::size_t sizeOf(const std::string& path, const CachedAnswer& answer);
  void dropLocked(std::unordered_map<std::string, Entry>::iterator entry);

  std::size_t maxBytes_;
  mutable std::mutex mutex_;
  std::unordered_map<std::string, Entry> entries_;
  std::list<std::string> uses_;  // most recent first
  std::size_t bytes_ = 0;
};

}  // namespace pawnforge::server
