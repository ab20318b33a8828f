/*
 * Runs the engine as a child process through posix_spawn, with one pipe to its standard input and
 * one from its standard output. Commands are written as lines and output is read back line by
 * line. pending_ keeps bytes read past the last returned line between read_until calls, and ended_
 * records that the output reached its end. kill closes both pipes, sends SIGKILL and reaps the
 * child; the destructor and move assignment go through it. Moves hand over the descriptors and pid
 * and then release the source.
 */
#include "native/uci_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>

#include "native/os_error.h"
#include "native/utf8.h"

extern char** environ;

namespace pawnforge::native {
namespace {

// Writing to an engine that died must surface as EPIPE from write(), not end the whole program.
void ignoreSigpipeOnce() {
  // std::call_once installs the process-wide SIGPIPE ignore once, even when spawns run
  // concurrently.
  static std::once_flag once;
  std::call_once(once, [] { ::signal(SIGPIPE, SIG_IGN); });
}

// Resetting to -1 makes a second call a no-op.
void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

std::string_view trim(std::string_view line) {
  constexpr std::string_view kSpace = " \t\r\n\v\f";
  const size_t first = line.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  // For example, "  bestmove e2e4\r\n" becomes "bestmove e2e4"; a line of only whitespace gives an
  // empty view.
  return line.substr(first, line.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

Result<UciProcess, std::string> UciProcess::spawn(const std::string& path) {
  ignoreSigpipeOnce();
  int toChild[2], fromChild[2];
  // O_CLOEXEC keeps the parent's pipe ends out of the child; the dup2 file actions give the child
  // its own copies, without the flag, as its standard input and output.
  if (::pipe2(toChild, O_CLOEXEC) != 0) return fail(osErrorText(errno));
  if (::pipe2(fromChild, O_CLOEXEC) != 0) {
    const int error = errno;
    ::close(toChild[0]);
    ::close(toChild[1]);
    return fail(osErrorText(error));
  }

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // Descriptors of this process that lack close-on-exec (the window system's, a web view's)
  // must not stay open in a long-lived engine.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

  // The engine gets default signal handling back, whatever this process ignores or blocks.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults, empty;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigemptyset(&empty);
  // The parent ignores SIGPIPE, and an ignored signal stays ignored across exec, so the child's
  // SIGPIPE is reset to its default here.
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setsigmask(&attributes, &empty);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

  char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = -1;
  const int error = ::posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(toChild[0]);
  ::close(fromChild[1]);
  if (error != 0) {
    ::close(toChild[1]);
    ::close(fromChild[0]);
    return fail(osErrorText(error));
  }
  // The object keeps the write end of the engine's input and the read end of its output.
  return UciProcess(pid, toChild[1], fromChild[0]);
}

UciProcess::UciProcess(UciProcess&& other) noexcept
    : pid_(other.pid_),
      input_(other.input_),
      output_(other.output_),
      pending_(std::move(other.pending_)),
      ended_(other.ended_) {
  // release leaves other with pid and descriptors at -1, so its destructor kills nothing.
  other.release();
}

UciProcess& UciProcess::operator=(UciProcess&& other) noexcept {
  if (this != &other) {
    // Any process this object already owns is killed first, so it does not outlive its handle.
    kill();
    pid_ = other.pid_;
    input_ = other.input_;
    output_ = other.output_;
    pending_ = std::move(other.pending_);
    ended_ = other.ended_;
    other.release();
  }
  return *this;
}

UciProcess::~UciProcess() { kill(); }

void UciProcess::release() {
  pid_ = -1;
  input_ = -1;
  output_ = -1;
  pending_.clear();
}

void UciProcess::kill() {
  closeFd(input_);
  closeFd(output_);
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    // waitpid is retried on EINTR so the killed child is reaped and leaves no zombie.
    while (::waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  pending_.clear();
}

Result<Done, std::string> UciProcess::send(std::string_view command) {
  // After kill or a move the descriptor is -1, and send fails with the text for EBADF.
  if (input_ < 0) return fail(osErrorText(EBADF));
  std::string line(command);
  line.push_back('\n');
  size_t written = 0;
  // write may take only part of the line, so the loop continues from written; EINTR is retried.
  while (written < line.size()) {
    const ssize_t n = ::write(input_, line.data() + written, line.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(osErrorText(errno));
    }
    written += static_cast<size_t>(n);
  }
  return Done{};
}

Result<std::vector<std::string>, std::string> UciProcess::read_until(
    std::string_view prefix, std::chrono::milliseconds timeout, const std::function<void()>& tick) {
  using Clock = std::chrono::steady_clock;
  // The deadline is set once per call, so a stream of lines that never includes the prefix still
  // fails once the whole timeout has passed.
  const auto deadline = Clock::now() + timeout;
  std::vector<std::string> lines;
  if (output_ < 0) return fail(osErrorText(EBADF));

  for (;;) {
    const size_t newline = pending_.find('\n');
    // Buffered bytes are consumed first, since an earlier read may already hold several lines.
    if (newline != std::string::npos || (ended_ && !pending_.empty())) {
      // At end of output a last unterminated line still counts as a line.
      const size_t length = newline == std::string::npos ? pending_.size() : newline + 1;
      std::string raw = pending_.substr(0, length);
      pending_.erase(0, length);
      // UTF-8 is checked on the raw line, before trimming.
      if (!isValidUtf8(raw)) return fail(std::string(kInvalidUtf8));
      const std::string_view line = trim(raw);
      lines.emplace_back(line);
      // The match is on the trimmed line; for example, the prefix "bestmove" matches "bestmove
      // e2e4 ponder e7e5".
      if (line.starts_with(prefix)) return lines;
      continue;
    }
    // Output ended and nothing is left buffered, so the prefix line can no longer come.
    if (ended_) return fail(std::string(kEngineEnded));
    // More than 1 MiB buffered with no line feed.
    if (pending_.size() > kMaxLineBytes) return fail(std::string(kEngineSilent));

    if (tick) tick();
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return fail(std::string(kEngineSilent));
    // With tick, poll wakes at least every 100 ms. For example, with 12000 ms left it waits 100
    // ms, and a poll that returns 0 loops again because 100 < 12000.
    const auto wait = tick ? std::min(left, kTickInterval) : left;
    pollfd waitFor{output_, POLLIN, 0};
    const int ready = ::poll(&waitFor, 1, static_cast<int>(wait.count()));
    if (ready < 0) {
      if (errno == EINTR) continue;
      return fail(osErrorText(errno));
    }
    if (ready == 0) {
      if (wait < left) continue;
      return fail(std::string(kEngineSilent));
    }

    char chunk[kReadChunk];
    const ssize_t n = ::read(output_, chunk, sizeof chunk);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return fail(osErrorText(errno));
    }
    if (n == 0) {
      // Zero means every writer has closed. The loop goes round again so a last unterminated line
      // is still returned before kEngineEnded.
      ended_ = true;
      continue;
    }
    pending_.append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace pawnforge::native
