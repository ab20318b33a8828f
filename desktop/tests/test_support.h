// Helpers shared by the desktop tests: scratch folders and small fake UCI engines.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "commands.h"

namespace pawnforge::desktop::testing {

namespace fs = std::filesystem;

// A fresh folder under /tmp, removed with everything in it at the end of the test.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (fs::temp_directory_path() / "pawnforge-test-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ignored;
    fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }
  fs::path operator/(const std::string& name) const { return path_ / name; }

 private:
  fs::path path_;
};

inline std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline std::vector<std::string> fileNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// Installs `dir`/stockfish: a shell script speaking just enough UCI, appending every line it
// receives to `dir`/received.log. `onGo` is the shell code run for "go" (after logging it).
inline void installFakeEngine(const fs::path& dir, const std::string& onGo = "echo 'info depth 1 score cp 0'; echo; echo 'bestmove e2e4'",
                              const std::string& onIsReady = "echo readyok") {
  const fs::path script = dir / "stockfish";
  writeText(script,
            "#!/bin/sh\n"
            "log=\"$(dirname \"$0\")/received.log\"\n"
            "while IFS= read -r line; do\n"
            "  printf '%s\\n' \"$line\" >> \"$log\"\n"
            "  case \"$line\" in\n"
            "    uci) echo 'id name Fake'; echo 'option name Hash type spin default 16 min 1 max 33554432'; echo uciok ;;\n"
            "    isready) " + onIsReady + " ;;\n"
            "    go*) " + onGo + " ;;\n"
            "  esac\n"
            "done\n");
  ::chmod(script.c_str(), 0755);
}

inline std::vector<std::string> receivedLines(const fs::path& dir) {
  std::vector<std::string> lines;
  std::istringstream in(readText(dir / "received.log"));
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// A shell whose folders are all under `root` and whose engine lives in `engineDir`.
inline ShellEnvironment scratchEnvironment(const fs::path& root, const fs::path& engineDir) {
  ShellEnvironment env;
  env.storeDirectory = [root]() -> Result<fs::path, std::string> { return root / "data" / "com.pawnforge.desktop"; };
  env.documentsDirectory = [root]() -> Result<fs::path, std::string> { return root / "Documents"; };
  env.engineDirectory = [engineDir]() -> Result<fs::path, std::string> { return engineDir; };
  env.clockSeconds = []() -> Result<int64_t, std::string> { return int64_t{1765324800}; };
  return env;
}

inline const fs::path kRealEngineDir = PAWNFORGE_BIN_DIR;

}  // namespace pawnforge::desktop::testing
