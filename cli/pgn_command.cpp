#include "pgn_command.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "chess/pgn_replay.h"

namespace pawnforge::cli {
namespace {

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole file, or the system's reason it cannot be read (a directory fails here too).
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
  if (std::ferror(file.get())) {
    reason = std::strerror(errno);
    return std::nullopt;
  }
  return text;
}

}  // namespace

int runPgn(const PgnCommand& command, std::ostream& out, std::ostream& err) {
  std::string reason;
  auto text = readWholeFile(command.path, reason);
  if (!text) {
    err << "pawnforge-cli : lecture impossible : " << command.path << " (" << reason << ")\n";
    return 2;
  }
  const auto count = chess::replayPgnText(*text);
  out << "games " << count.games << " plies " << count.plies << '\n';
  return 0;
}

}  // namespace pawnforge::cli
