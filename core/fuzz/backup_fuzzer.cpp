// Backup files and stored settings are outside input: any text must read without a crash, a
// stored record must come back valid field by field, the public profile within its limits, and an
// accepted backup must be written and read back to the same games.
#include <cstdint>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "json/library_json.h"

using namespace pawnforge;
using records::Json;

namespace {

std::size_t codePoints(const std::string& text) {
  std::size_t count = 0;
  for (char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text = fuzz::asText(data, size);
  const Json parsed = Json::parse(text.begin(), text.end(), nullptr, false);
  const Json defaults = records::defaultSettings();
  const Json settings = records::mergeSettings(defaults, parsed.is_discarded() ? Json() : parsed);
  if (records::mergeSettings(defaults, settings) != settings) fuzz::failRoundTrip("settings", settings.dump());

  auto backup = records::readBackup(text);
  const Json games = backup ? backup->games : Json::array();
  const Json profile = records::buildPublicProfile(backup ? records::mergeSettings(defaults, backup->settings) : settings, games);
  if (codePoints(profile["bio"].get<std::string>()) > 160 || codePoints(profile["favoriteOpening"].get<std::string>()) > 60 ||
      codePoints(profile["avatar"].get<std::string>()) > 20 || codePoints(profile["color"].get<std::string>()) > 20) {
    fuzz::failRoundTrip("profile limits", profile.dump());
  }
  if (!backup) return 0;

  const auto library = records::upsertGames(Json::array(), games, 500);
  std::set<std::string> ids;
  for (const auto& entry : library.games) ids.insert(entry["id"].get<std::string>());
  if (library.games.size() > 500 || ids.size() != library.games.size()) fuzz::failRoundTrip("library", library.games.dump());

  const std::string written = records::backupDocument(records::mergeSettings(defaults, backup->settings), games);
  auto again = records::readBackup(written);
  if (!again || again->games.size() != games.size()) fuzz::failRoundTrip("backup", written);
  for (std::size_t i = 0; i < games.size(); ++i) {
    if (again->games[i]["id"] != games[i]["id"] || again->games[i]["pgn"] != games[i]["pgn"]) fuzz::failRoundTrip("backup entry", written);
  }
  return 0;
}
