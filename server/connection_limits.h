// How many connections the server holds, in all and per client address, so that one client
// opening connections (slowly sending headers, or keeping them idle) only spends its own share.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace pawnforge::server {

class ConnectionLimits {
 public:
  // `exempt` (a trusted proxy's address key) is held only to the total.
  ConnectionLimits(std::size_t total, std::size_t perClient, std::string exempt = {});

  // Counts one more connection from `addressKey`; false (and nothing counted) over a limit.
  bool open(const std::string& addressKey);
  void close(const std::string& addressKey);

  std::size_t total() const;

 private:
  std::size_t maxTotal_;
  std::size_t maxPerClient_;
  std::string exempt_;
  mutable std::mutex mutex_;
  std::size_t total_ = 0;
  std::unordered_map<std::string, std::size_t> perClient_;
};

}  // namespace pawnforge::server
