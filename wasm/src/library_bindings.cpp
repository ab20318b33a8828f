// Settings, saved games, profile and backups for the page: the rules live in the core, the page
// keeps the records and the storage.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "analysis_records.h"
#include "js_value.h"
#include "json/library_json.h"
#include "library/library_order.h"
#include "library/settings_rules.h"
#include "library/statistics.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;

val defaultSettingsOf() { return toJs(records::defaultSettings()); }

val mergeSettingsOf(const val& base, const val& patch) {
  return toJs(records::mergeSettings(jsonFromJs(base), jsonFromJs(patch)));
}

val defaultSettingsKeepingProfileOf(const val& current) {
  return toJs(records::defaultSettingsKeepingProfile(jsonFromJs(current)));
}

val timeControlsOf() { return toJs(records::timeControlsJson()); }

bool isCompleteHttpAddressOf(const std::string& text) { return library::isCompleteHttpAddress(text); }

val libraryWriteJs(const records::LibraryWrite& write) {
  Json result = Json::object();
  result["games"] = write.games;
  result["dropped"] = write.dropped;
  return toJs(result);
}

// {games, dropped}: the library after the save and how many older games had to go.
val upsertGamesOf(const val& stored, const val& given, double limit) {
  return libraryWriteJs(records::upsertGames(jsonFromJs(stored), jsonFromJs(given), static_cast<std::size_t>(limit)));
}

val trimLibraryOf(const val& games, double target, const val& savedIds) {
  std::vector<std::string> ids;
  stringsFromJs(savedIds, ids);
  return libraryWriteJs(records::trimLibrary(jsonFromJs(games), static_cast<std::size_t>(target), ids));
}

double shrunkSizeOf(double size) { return static_cast<double>(library::shrunkSize(static_cast<std::size_t>(size))); }

// An empty text for a usable SavedGame, else the faulty field's name.
std::string savedGameFaultOf(const val& entry) { return records::savedGameFault(jsonFromJs(entry)); }

val computeStatsOf(const val& games) { return toJs(records::computeStats(jsonFromJs(games))); }

// The whole percentage of points, or null when no game counts.
val successRateOf(const val& stats) {
  const Json json = jsonFromJs(stats);
  library::PlayerStats counted;
  if (json.is_object()) {
    counted.games = json.value("games", 0);
    counted.wins = json.value("wins", 0);
    counted.draws = json.value("draws", 0);
    counted.losses = json.value("losses", 0);
  }
  const int rate = library::successRate(counted);
  return rate < 0 ? nullValue() : val(rate);
}

val buildPublicProfileOf(const val& settings, const val& games) {
  return toJs(records::buildPublicProfile(jsonFromJs(settings), jsonFromJs(games)));
}

// {settings, games} of a valid backup file, or {error} saying why nothing was taken.
val readBackupOf(const std::string& text) {
  auto backup = records::readBackup(text);
  if (!backup) return errorValue(backup.error());
  Json result = Json::object();
  result["settings"] = backup->settings;
  result["games"] = backup->games;
  return toJs(result);
}

std::string backupDocumentOf(const val& settings, const val& games) {
  return records::backupDocument(jsonFromJs(settings), jsonFromJs(games));
}

std::string appVersionOf() { return std::string(library::kAppVersion); }

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_library) {
  using emscripten::function;
  function("defaultSettings", &defaultSettingsOf);
  function("mergeSettings", &mergeSettingsOf);
  function("defaultSettingsKeepingProfile", &defaultSettingsKeepingProfileOf);
  function("timeControls", &timeControlsOf);
  function("isCompleteHttpAddress", &isCompleteHttpAddressOf);
  function("upsertGames", &upsertGamesOf);
  function("trimLibrary", &trimLibraryOf);
  function("shrunkLibrarySize", &shrunkSizeOf);
  function("savedGameFault", &savedGameFaultOf);
  function("computeStats", &computeStatsOf);
  function("successRate", &successRateOf);
  function("buildPublicProfile", &buildPublicProfileOf);
  function("readBackup", &readBackupOf);
  function("backupDocument", &backupDocumentOf);
  function("appVersion", &appVersionOf);
}

}  // namespace pawnforge::wasm
