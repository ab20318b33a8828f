// The chesscom-standin program started for a test on fixtures written into a fresh temporary
// folder, stopped when the object goes.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

namespace pawnforge::server::testing {

class ChessComStandIn {
 public:
  // Writes the shared fixtures and serves them on a free loopback port.
  ChessComStandIn();
  ~ChessComStandIn();
  ChessComStandIn(const ChessComStandIn&) = delete;
  ChessComStandIn& operator=(const ChessComStandIn&) = delete;

  const std::string& url() const { return url_; }
  unsigned short port() const;
  const std::filesystem::path& fixtures() const { return dir_; }
  // The requests served so far: {"count", "requests": [{path, status, userAgent, ifNoneMatch, ifModifiedSince}]}.
  nlohmann::json requests() const;
  void stop();

 private:
  std::filesystem::path dir_;
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  std::string url_;
  // Drains the request log so that the stand-in never blocks on a full pipe.
  std::thread drain_;
};

}  // namespace pawnforge::server::testing
