// A UCI engine as a child process: standard input and output piped, standard error discarded.
// One thread talks to a process at a time; the owner serialises access.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "chess/result.h"

namespace pawnforge::native {

using Done = std::monostate;

// The engine's output ended: it exited or crashed.
inline constexpr std::string_view kEngineEnded = "Stockfish s'est arrêté";
// The engine kept running but gave no expected line in time.
inline constexpr std::string_view kEngineSilent = "Stockfish ne répond plus";

class UciProcess {
 public:
  // Bytes asked of the pipe per read; lines longer than this are still read whole.
  static constexpr size_t kReadChunk = 8192;
  // A line this long is no UCI output; the engine is treated as broken.
  static constexpr size_t kMaxLineBytes = 1 << 20;
  static constexpr std::chrono::milliseconds kTickInterval{100};

  // Starts `path` with no arguments, inheriting the working directory and environment.
  // Fails with the operating system's text (e.g. "No such file or directory").
  static Result<UciProcess, std::string> spawn(const std::string& path);

  UciProcess(UciProcess&& other) noexcept;
  UciProcess& operator=(UciProcess&& other) noexcept;
  UciProcess(const UciProcess&) = delete;
  UciProcess& operator=(const UciProcess&) = delete;
  // Kills the process (no "quit") and reaps it.
  ~UciProcess();

  // Writes `command` and one line feed. Fails with the system's text (e.g. a broken pipe).
  Result<Done, std::string> send(std::string_view command);

  // Collects trimmed lines, empty ones included, up to and including the first that starts with
  // `prefix`. Fails with kEngineEnded at end of output, kEngineSilent when `timeout` passes
  // without that line, the system's text on a read error, kInvalidUtf8 on non-UTF-8 output.
  // `tick`, when given, is called at least every kTickInterval while waiting.
  Result<std::vector<std::string>, std::string> read_until(std::string_view prefix,
                                                           std::chrono::milliseconds timeout,
                                                           const std::function<void()>& tick = {});

  pid_t pid() const { return pid_; }

  // Forced termination and reaping; errors of both steps are ignored. Safe to call twice.
  void kill();

 private:
  UciProcess(pid_t pid, int input, int output) : pid_(pid), input_(input), output_(output) {}
  void release();

  pid_t pid_ = -1;
  int input_ = -1;
  int output_ = -1;
  std::string pending_;  // bytes read past the last returned line
  bool ended_ = false;
};

}  // namespace pawnforge::native
