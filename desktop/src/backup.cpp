/*
 * Names and writes backup files under the documents folder, stamped with whole seconds taken from
 * the system clock.
 */
#include "backup.h"

#include <chrono>

#include "durable_file.h"

namespace pawnforge::desktop {
namespace fs = std::filesystem;

std::string backupFileName(int64_t secondsSinceEpoch) {
  return "pawnforge-sauvegarde-" + std::to_string(secondsSinceEpoch) + ".json";
}

Result<fs::path, std::string> writeBackup(const fs::path& documentsDir, std::string_view contents,
                                          int64_t secondsSinceEpoch) {
  const fs::path folder = documentsDir / "Pawnforge" / "Sauvegardes";
  // Each missing level of Pawnforge/Sauvegardes is created before the write.
  if (auto created = createDirectories(folder); !created) return fail(created.error());
  // For example, 42 seconds gives pawnforge-sauvegarde-42.json. Two exports in the same second
  // share a name, and the later one replaces the earlier.
  const fs::path target = folder / backupFileName(secondsSinceEpoch);
  if (auto written = replaceFileDurablyUnique(target, contents); !written) return fail(written.error());
  return target;
}

Result<int64_t, std::string> secondsSinceEpoch() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // A negative count means the clock is before the epoch; it is refused rather than producing a
  // negative file name.
  if (now.count() < 0) return fail(std::string("system time is before the Unix epoch"));
  return static_cast<int64_t>(std::chrono::duration_cast<std::chrono::seconds>(now).count());
}

}  // namespace pawnforge::desktop
