/*
 * Runs the built server binary as a child process for a test, learns its port from its first line
 * of output, and ends it with SIGTERM, then SIGKILL if it does not exit in time. spawnProgram
 * forks and execs with standard output on a pipe, and readFirstLine reads the address line from
 * that pipe. The constructor puts the binary path and "--port 0" in front of the caller's
 * arguments. port_ stays 0 when the pipe or the address line is missing, which is what started()
 * reports. engineProcesses scans /proc for live children of the server that run another program,
 * and waitForEngines polls it until enough appear.
 */
#include "server_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace pawnforge::server::testing {

std::string binDir() { return PAWNFORGE_BIN_DIR; }

SpawnedProgram spawnProgram(std::vector<std::string> args) {
  SpawnedProgram program;
  int pipeFds[2];
  // O_CLOEXEC keeps both pipe ends out of the executed program. The child then gets its own stdout
  // copy through dup2, which does not carry the flag.
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return program;
  program.pid = fork();
  if (program.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // execv searches no PATH, so args[0] must be a path to the executable.
    execv(argv[0], argv.data());
    // Exit code 127 marks a failed exec. _exit skips the exit handlers and buffers the child
    // shares with the test process.
    _exit(127);
  }
  // The parent closes the write end in every case, so reads see end of file once the child is
  // gone.
  close(pipeFds[1]);
  if (program.pid < 0) {
    close(pipeFds[0]);
    return program;
  }
  program.stdoutFd = pipeFds[0];
  return program;
}

std::string readFirstLine(int fd, int timeoutMs) {
  std::string line;
  char c;
  pollfd ready{fd, POLLIN, 0};
  while (poll(&ready, 1, timeoutMs) > 0 && read(fd, &c, 1) == 1 && c != '\n') line.push_back(c);
  return line;
}

ServerProcess::ServerProcess(std::vector<std::string> args) {
  args.insert(args.begin(), {binDir() + "/pawnforge-server", "--port", "0"});
  const auto program = spawnProgram(std::move(args));
  pid_ = program.pid;
  stdoutFd_ = program.stdoutFd;
  if (stdoutFd_ < 0) return;

  // First line: "pawnforge-server : http://127.0.0.1:PORT (...)".
  const std::string line = readFirstLine(stdoutFd_, 20000);
  const auto colon = line.find(':', line.find("http://") + 7);
  if (line.find("http://") == std::string::npos || colon == std::string::npos) return;
  port_ = static_cast<unsigned short>(std::stoi(line.substr(colon + 1)));
}

ServerProcess::~ServerProcess() {
  stop();
  if (stdoutFd_ >= 0) close(stdoutFd_);
}

int ServerProcess::stop() {
  // pid_ is set to -1 after every wait, so a second stop (say from the destructor) returns -1
  // without signalling.
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  int status = 0;
  // A running search may take its full time before the server exits.
  for (int i = 0; i < 300; ++i) {
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      // This returns the exit code only for a normal exit. Death by a signal gives -1.
      return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(pid_, SIGKILL);
  waitpid(pid_, &status, 0);
  pid_ = -1;
  return -1;
}

std::vector<pid_t> ServerProcess::engineProcesses() const {
  std::vector<pid_t> children;
  if (pid_ <= 0) return children;
  // Every process whose parent is the server (threads of the server included in the search) and
  // that already runs another program: a child caught between its spawn and its exec still holds
  // the spawning thread of the server (vfork), so stopping it then would hang the server itself.
  std::error_code ignored;
  const auto serverProgram = std::filesystem::read_symlink("/proc/" + std::to_string(pid_) + "/exe", ignored);
  for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
    const std::string name = entry.path().filename().string();
    // Only entries named by digits alone are processes.
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream stat(entry.path() / "stat");
    std::string content((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    // The command name in stat sits in parentheses and may hold spaces or ')'. Taking the last ')'
    // and skipping ") " leaves the state letter and then the parent pid.
    const auto close = content.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream rest(content.substr(close + 2));
    char state;
    pid_t parent = 0;
    rest >> state >> parent;
    if (parent != pid_ || state == 'Z') continue;
    std::error_code unreadable;
    // A child whose executable is still the server's own has not exec'd yet and is left out.
    if (std::filesystem::read_symlink(entry.path() / "exe", unreadable) == serverProgram) continue;
    children.push_back(std::stoi(name));
  }
  return children;
}

std::vector<pid_t> ServerProcess::waitForEngines(std::size_t count) const {
  // The loop tries 2000 times at 5 ms, about ten seconds. An empty result on timeout makes any
  // size check fail.
  for (int i = 0; i < 2000; ++i) {
    auto engines = engineProcesses();
    if (engines.size() >= count) return engines;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return {};
}

}  // namespace pawnforge::server::testing
