/*
 * Keeps each value of a small key-value store as a UTF-8 text file named after its key in a given
 * directory. Every entry point first maps the key to a path through file, which refuses any key
 * isValidKey rejects, so a key can only name files directly inside dir. read answers an empty
 * optional when there is no file and checks the text is valid UTF-8; write creates the directory
 * and hands the bytes to replaceFileDurably through a sibling temporary file.
 */
#include "store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "durable_file.h"
#include "native/os_error.h"
#include "native/utf8.h"

namespace pawnforge::desktop::store {
namespace fs = std::filesystem;

bool isValidKey(std::string_view key) {
  if (key.empty() || key.size() > kMaxKeyBytes) return false;
  for (const char c : key) {
    // Uppercase is refused, so "Game" fails while "game_1" passes; '.' and '/' are excluded, which
    // keeps a key from leaving the directory.
    const bool allowed = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    if (!allowed) return false;
  }
  return true;
}

Result<fs::path, std::string> file(const fs::path& dir, std::string_view key) {
  if (!isValidKey(key)) return fail(std::string(kInvalidKey));
  return dir / (std::string(key) + ".json");
}

Result<std::optional<std::string>, std::string> read(const fs::path& dir, std::string_view key) {
  auto path = file(dir, key);
  if (!path) return fail(path.error());
  struct stat info;
  // Any stat failure, not only a missing file, answers an empty optional rather than an error.
  if (::stat(path->c_str(), &info) != 0) return std::optional<std::string>{};

  const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return fail(native::osErrorText(errno));
  std::string contents;
  char chunk[16384];
  for (;;) {
    const ssize_t n = ::read(fd, chunk, sizeof chunk);
    if (n < 0) {
      // A read interrupted by a signal is retried instead of ending the loop.
      if (errno == EINTR) continue;
      const int error = errno;
      ::close(fd);
      return fail(native::osErrorText(error));
    }
    if (n == 0) break;
    contents.append(chunk, static_cast<size_t>(n));
  }
  ::close(fd);
  // Checked only after the whole file is read, so a multibyte character split across two 16 KiB
  // chunks is not misjudged.
  if (!native::isValidUtf8(contents)) return fail(std::string(native::kInvalidUtf8));
  return std::optional<std::string>(std::move(contents));
}

Result<std::monostate, std::string> write(const fs::path& dir, std::string_view key, std::string_view contents) {
  auto target = file(dir, key);
  if (!target) return fail(target.error());
  if (auto created = createDirectories(dir); !created) return created;
  // The temporary file sits in the same directory as the target, so the final rename stays within
  // one file system.
  return replaceFileDurably(dir / (std::string(key) + ".tmp"), *target, contents);
}

}  // namespace pawnforge::desktop::store
