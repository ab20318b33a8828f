#include "chesscom_standin_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <vector>

#include "chesscom_fixtures.h"
#include "http_client.h"

namespace pawnforge::server::testing {

ChessComStandIn::ChessComStandIn() {
  dir_ = std::filesystem::temp_directory_path() / ("pf-chesscom-" + std::to_string(getpid()) + "-" +
                                                   std::to_string(std::random_device{}()));
  chesscom::writeChessComFixtures(dir_);
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return;
  std::vector<std::string> args{PAWNFORGE_TESTS_DIR "/chesscom-standin", "--port", "0", "--fixtures", dir_.string()};
  pid_ = fork();
  if (pid_ == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(pipeFds[1]);
  stdoutFd_ = pipeFds[0];
  if (pid_ < 0) return;
  // Its first line is its address; the request log that follows is not read.
  char c;
  pollfd ready{stdoutFd_, POLLIN, 0};
  while (poll(&ready, 1, 10000) > 0 && read(stdoutFd_, &c, 1) == 1 && c != '\n') url_.push_back(c);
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

void ChessComStandIn::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  int status = 0;
  waitpid(pid_, &status, 0);
  pid_ = -1;
  if (drain_.joinable()) drain_.join();
}

}  // namespace pawnforge::server::testing
