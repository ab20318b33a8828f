#include "chesscom_standin_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>

#include "chesscom_fixtures.h"
#include "http_client.h"
#include "server_process.h"

namespace pawnforge::server::testing {

ChessComStandIn::ChessComStandIn() {
  dir_ = std::filesystem::temp_directory_path() / ("pf-chesscom-" + std::to_string(getpid()) + "-" +
                                                   std::to_string(std::random_device{}()));
  chesscom::writeChessComFixtures(dir_);
  const auto program =
      spawnProgram({PAWNFORGE_TESTS_DIR "/chesscom-standin", "--port", "0", "--fixtures", dir_.string()});
  pid_ = program.pid;
  stdoutFd_ = program.stdoutFd;
  if (stdoutFd_ < 0) return;
  // Its first line is its address; the request log that follows is not read.
  url_ = readFirstLine(stdoutFd_, 10000);
  drain_ = std::thread([fd = stdoutFd_] {
    char buffer[4096];
    while (read(fd, buffer, sizeof buffer) > 0) {
    }
  });
}

ChessComStandIn::~ChessComStandIn() {
  stop();
  if (stdoutFd_ >= 0) close(stdoutFd_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

unsigned short ChessComStandIn::port() const {
  return static_cast<unsigned short>(std::stoi(url_.substr(url_.rfind(':') + 1)));
}

nlohmann::json ChessComStandIn::requests() const {
  return request(port(), "GET", "/__requests").json();
}

// A second call returns at once, since pid_ is cleared once the child is reaped.
void ChessComStandIn::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (drain_.joinable()) drain_.join();
}

}  // namespace pawnforge::server::testing
