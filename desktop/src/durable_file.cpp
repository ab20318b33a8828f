/*
 * POSIX helpers that replace a file in one step. The contents are written in full to a temporary
 * file, fsynced and closed, then renamed over the target, and the directory is fsynced.
 * replaceFileDurably takes its temporary path from the caller. replaceFileDurablyUnique makes a
 * unique temporary and unlinks it on failure. createDirectories builds each missing path level.
 * Failures become OS error texts.
 */
#include "durable_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string>

#include "native/os_error.h"

namespace pawnforge::desktop {
namespace fs = std::filesystem;
namespace {

using Outcome = Result<std::monostate, std::string>;

Outcome systemFailure(int error) { return fail(native::osErrorText(error)); }

// Writes everything to `fd`, flushes it and closes it (closing even on failure).
Outcome writeFlushClose(int fd, std::string_view contents) {
  // write may accept fewer bytes than asked, so the loop resumes from the count written so far. A
  // call interrupted by a signal (EINTR) is retried.
  size_t written = 0;
  while (written < contents.size()) {
    const ssize_t n = ::write(fd, contents.data() + written, contents.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      // errno is saved before close, which could overwrite it.
      const int error = errno;
      ::close(fd);
      return systemFailure(error);
    }
    written += static_cast<size_t>(n);
  }
  // Syncing before the rename means the target never points at data that is not yet on disk.
  if (::fsync(fd) != 0) {
    const int error = errno;
    ::close(fd);
    return systemFailure(error);
  }
  if (::close(fd) != 0) return systemFailure(errno);
  return std::monostate{};
}

Outcome renameAndFlushDirectory(const fs::path& temporary, const fs::path& target) {
  if (::rename(temporary.c_str(), target.c_str()) != 0) return systemFailure(errno);
  // The rename is done and readers see the new file; flushing the directory only makes it
  // survive a power cut, so a file system that cannot flush directories is no failure.
  const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
  const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dirFd >= 0) {
    ::fsync(dirFd);
    ::close(dirFd);
  }
  return std::monostate{};
}

}  // namespace

Outcome createDirectories(const fs::path& dir) {
  fs::path partial;
  // Builds the path one component at a time; for "/a/b" it runs mkdir on "/a" and then "/a/b". The
  // root and empty components, such as those from a trailing slash, are skipped, and EEXIST is
  // accepted.
  for (const auto& part : dir) {
    partial /= part;
    if (part == "/" || part.empty()) continue;
    if (::mkdir(partial.c_str(), 0777) != 0 && errno != EEXIST) return systemFailure(errno);
  }
  struct stat info;
  // mkdir also reports EEXIST for an existing plain file, so this final stat rejects a
  // non-directory with ENOTDIR.
  if (::stat(dir.c_str(), &info) != 0) return systemFailure(errno);
  if (!S_ISDIR(info.st_mode)) return systemFailure(ENOTDIR);
  return std::monostate{};
}

Outcome replaceFileDurably(const fs::path& temporary, const fs::path& target, std::string_view contents) {
  // O_TRUNC reuses an existing temporary. This variant leaves the temporary in place on failure.
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return systemFailure(errno);
  if (auto written = writeFlushClose(fd, contents); !written) return written;
  return renameAndFlushDirectory(temporary, target);
}

Outcome replaceFileDurablyUnique(const fs::path& target, std::string_view contents) {
  // Concurrent writers of the same target each get their own temporary file.
  static std::atomic<unsigned long> counter{0};
  for (;;) {
    std::string name = target.string();
    // The name is the target plus ".tmp-", the process id and the counter, for example
    // "x.json.tmp-1234-0".
    name.append(".tmp-").append(std::to_string(::getpid())).append("-").append(std::to_string(counter.fetch_add(1)));
    const fs::path temporary(std::move(name));
    // O_EXCL never reuses an existing file; on EEXIST the loop simply tries the next counter
    // value.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return systemFailure(errno);
    }
    if (auto written = writeFlushClose(fd, contents); !written) {
      ::unlink(temporary.c_str());
      return written;
    }
    if (auto renamed = renameAndFlushDirectory(temporary, target); !renamed) {
      ::unlink(temporary.c_str());
      return renamed;
    }
    return std::monostate{};
  }
}

}  // namespace pawnforge::desktop
