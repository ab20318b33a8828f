/*
 * Reads a file into a string in 64 KiB chunks. The file is held by a unique_ptr whose deleter
 * closes it on every return path. Any failure reports strerror(errno) through `reason`.
 */
#include "read_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace pawnforge::cli {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::optional<std::string> readWholeFile(const std::string& path, std::string& reason) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  std::string text;
  char buffer[1 << 16];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, got);
  // A zero from fread means either end of file or an error. ferror tells them apart, so a read
  // error mid-file returns nothing instead of truncated text.
  if (std::ferror(file.get())) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return text;
}

}  // namespace pawnforge::cli
