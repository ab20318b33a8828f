// A real pawnforge-server started for a test on a free loopback port, stopped with SIGTERM.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

namespace pawnforge::server::testing {

// A test program started with its standard output on a pipe; `stdoutFd` is -1 when it failed.
struct SpawnedProgram {
  pid_t pid = -1;
  int stdoutFd = -1;
};
SpawnedProgram spawnProgram(std::vector<std::string> args);
// The program's first line of output (without its end), or what came before `timeoutMs` passed.
std::string readFirstLine(int fd, int timeoutMs);

class ServerProcess {
 public:
  // Starts build/bin/pawnforge-server with `args` (plus --port 0) and reads its address line.
  explicit ServerProcess(std::vector<std::string> args);
  ~ServerProcess();
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;

  unsigned short port() const { return port_; }
  pid_t pid() const { return pid_; }
  bool started() const { return port_ != 0; }

  // The Stockfish processes the server runs now.
  std::vector<pid_t> engineProcesses() const;
  // Those processes once there are at least `count` of them (nothing after about ten seconds).
  std::vector<pid_t> waitForEngines(std::size_t count) const;

  // SIGTERM and wait; the exit status (or -1 when it had to be killed).
  int stop();

 private:
  pid_t pid_ = -1;
  int stdoutFd_ = -1;
  unsigned short port_ = 0;
};

std::string binDir();

}  // namespace pawnforge::server::testing
