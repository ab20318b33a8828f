/*
 * Finds the running program's folder by reading the /proc/self/exe link, and builds the path of
 * the stockfish file placed in that folder.
 */
#include "native/executable_dir.h"

namespace pawnforge::native {

namespace fs = std::filesystem;

Result<fs::path, std::string> executableDirectory() {
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  if (error) return fail(error.message());
  return self.parent_path();
}

Result<fs::path, std::string> bundledEnginePath() {
  auto dir = executableDirectory();
  if (!dir) return fail(dir.error());
  return *dir / "stockfish";
}

}  // namespace pawnforge::native
