#include "json/library_json.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "chess/utf8.h"
#include "library/library_order.h"
#include "library/settings_rules.h"
#include "library/statistics.h"

namespace pawnforge::records {
namespace {

using library::FieldKind;
using library::SettingField;

Json defaultOf(const SettingField& field) {
  switch (field.kind) {
    case FieldKind::Boolean:
      return field.flagDefault;
    case FieldKind::Number:
    case FieldKind::NumberChoice:
      if (field.integer || std::floor(field.numberDefault) == field.numberDefault) {
        return static_cast<long long>(field.numberDefault);
      }
      return field.numberDefault;
    case FieldKind::OptionalAddress:
    case FieldKind::OptionalRecord:
      return nullptr;
    default:
      return std::string(field.textDefault);
  }
}

bool isValid(const SettingField& field, const Json& value) {
  switch (field.kind) {
    case FieldKind::Text:
      return value.is_string();
    case FieldKind::Choice:
      return value.is_string() && std::find(field.choices.begin(), field.choices.end(),
                                            value.get_ref<const std::string&>()) != field.choices.end();
    case FieldKind::Boolean:
      return value.is_boolean();
    case FieldKind::Number: {
      if (!value.is_number()) return false;
      const double n = value.get<double>();
      return std::isfinite(n) && n >= field.min && n <= field.max && (!field.integer || std::floor(n) == n);
    }
    case FieldKind::NumberChoice:
      return value.is_number() &&
             std::find(field.numberChoices.begin(), field.numberChoices.end(), value.get<double>()) !=
                 field.numberChoices.end();
    case FieldKind::HttpAddress:
      return value.is_string() && library::isCompleteHttpAddress(value.get_ref<const std::string&>());
    case FieldKind::OptionalAddress:
      return value.is_null() ||
             (value.is_string() && library::isCompleteHttpAddress(value.get_ref<const std::string&>()));
    case FieldKind::OptionalRecord:
      return value.is_null() ||
             (value.is_object() && value.contains("username") && value["username"].is_string());
  }
  return false;
}

std::string textOr(const Json& object, const char* name, std::string_view fallback) {
  if (object.is_object()) {
    auto it = object.find(name);
    if (it != object.end() && it->is_string()) return it->get<std::string>();
  }
  return std::string(fallback);
}

library::EntryKey keyOf(const Json& entry, const std::unordered_set<std::string>* savedIds) {
  library::EntryKey key;
  if (!entry.is_object()) return key;
  if (auto it = entry.find("id"); it != entry.end() && it->is_string()) key.id = it->get<std::string>();
  if (auto it = entry.find("timestamp"); it != entry.end() && it->is_number()) key.timestamp = it->get<double>();
  if (auto it = entry.find("inProgress"); it != entry.end() && it->is_boolean()) key.inProgress = it->get<bool>();
  key.beingSaved = savedIds != nullptr && savedIds->contains(key.id);
  return key;
}

std::vector<library::EntryKey> keysOf(const Json& list, const std::unordered_set<std::string>* savedIds) {
  std::vector<library::EntryKey> keys;
  if (!list.is_array()) return keys;
  keys.reserve(list.size());
  for (const auto& entry : list) keys.push_back(keyOf(entry, savedIds));
  return keys;
}

bool isFiniteNumber(const Json& value) { return value.is_number() && std::isfinite(value.get<double>()); }

}  // namespace

Json defaultSettings() {
  Json settings = Json::object();
  for (const auto& field : library::settingFields()) settings[std::string(field.name)] = defaultOf(field);
  return settings;
}

Json mergeSettings(const Json& base, const Json& patch) {
  Json merged = base.is_object() ? base : defaultSettings();
  if (!patch.is_object()) return merged;
  for (auto it = patch.begin(); it != patch.end(); ++it) {
    const SettingField* field = library::findSettingField(it.key());
    if (field == nullptr || isValid(*field, it.value())) merged[it.key()] = it.value();
  }
  return merged;
}

Json defaultSettingsKeepingProfile(const Json& current) {
  Json settings = defaultSettings();
  if (!current.is_object()) return settings;
  Json kept = Json::object();
  for (const char* name : {"chesscom", "name", "avatar", "avatarColor", "bio", "favoriteOpening"}) {
    if (current.contains(name)) kept[name] = current[name];
  }
  return mergeSettings(settings, kept);
}

Json timeControlsJson() {
  Json list = Json::array();
  for (const auto& control : library::timeControls()) {
    list.push_back({{"label", control.label},
                    {"initialSeconds", control.initialSeconds},
                    {"incrementSeconds", control.incrementSeconds}});
  }
  return list;
}

namespace {

// A whole JSON number as an integer, so stored numbers read back as they were written.
Json numberJson(double value) {
  if (std::floor(value) == value && std::fabs(value) < 9007199254740992.0) return static_cast<long long>(value);
  return value;
}

bool readText(const Json& entry, const char* name, std::optional<std::string>& out) {
  auto it = entry.find(name);
  if (it == entry.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

constexpr std::string_view kSavedGameMembers[] = {"id", "timestamp", "playedAt", "mode", "whiteName",
                                                  "blackName", "resultLabel", "playerResult", "playerColor",
                                                  "inProgress", "openingName", "accuracy", "bot", "pgn"};

bool isSavedGameMember(std::string_view name) {
  return std::find(std::begin(kSavedGameMembers), std::end(kSavedGameMembers), name) != std::end(kSavedGameMembers);
}

}  // namespace

Result<library::SavedGame, std::string> savedGameFromJson(const Json& entry) {
  if (!entry.is_object()) return fail(std::string("partie"));
  library::SavedGame game;
  auto id = entry.find("id");
  if (id == entry.end() || !id->is_string()) return fail(std::string("id"));
  game.id = id->get<std::string>();
  auto pgn = entry.find("pgn");
  if (pgn == entry.end() || !pgn->is_string()) return fail(std::string("pgn"));
  game.pgn = pgn->get<std::string>();
  if (auto it = entry.find("timestamp"); it != entry.end() && !it->is_null()) {
    if (!it->is_number()) return fail(std::string("timestamp"));
    game.timestamp = it->get<double>();
  }
  for (auto [name, target] : {std::pair{"playedAt", &game.playedAt}, {"mode", &game.mode},
                              {"whiteName", &game.whiteName}, {"blackName", &game.blackName},
                              {"resultLabel", &game.resultLabel}, {"openingName", &game.openingName},
                              {"playerResult", &game.playerResult}, {"playerColor", &game.playerColor}}) {
    if (!readText(entry, name, *target)) return fail(std::string(name));
  }
  if (auto it = entry.find("inProgress"); it != entry.end() && !it->is_null()) {
    if (!it->is_boolean()) return fail(std::string("inProgress"));
    game.inProgress = it->get<bool>();
  }
  if (auto it = entry.find("accuracy"); it != entry.end() && !it->is_null()) {
    const Json white = it->is_object() ? it->value("white", Json()) : Json();
    const Json black = it->is_object() ? it->value("black", Json()) : Json();
    if (!white.is_number() || !black.is_number()) return fail(std::string("accuracy"));
    game.accuracy = library::GameAccuracy{white.get<double>(), black.get<double>()};
  }
  if (auto it = entry.find("bot"); it != entry.end() && !it->is_null()) {
    const Json elo = it->is_object() ? it->value("elo", Json()) : Json();
    const Json playstyle = it->is_object() ? it->value("playstyle", Json()) : Json();
    if (!elo.is_number() || !playstyle.is_string()) return fail(std::string("bot"));
    game.bot = library::BotOpponent{elo.get<double>(), playstyle.get<std::string>()};
  }
  for (auto it = entry.begin(); it != entry.end(); ++it) {
    if (!isSavedGameMember(it.key())) game.otherMembers.emplace_back(it.key(), it.value().dump());
  }
  return game;
}

Json toJson(const library::SavedGame& game) {
  Json json = Json::object();
  json["id"] = game.id;
  if (game.timestamp) json["timestamp"] = numberJson(*game.timestamp);
  for (auto [name, value] : {std::pair{"playedAt", &game.playedAt}, {"mode", &game.mode},
                             {"whiteName", &game.whiteName}, {"blackName", &game.blackName},
                             {"resultLabel", &game.resultLabel}, {"playerResult", &game.playerResult},
                             {"playerColor", &game.playerColor}}) {
    if (*value) json[name] = **value;
  }
  if (game.inProgress) json["inProgress"] = *game.inProgress;
  if (game.openingName) json["openingName"] = *game.openingName;
  if (game.accuracy) json["accuracy"] = {{"white", numberJson(game.accuracy->white)}, {"black", numberJson(game.accuracy->black)}};
  if (game.bot) json["bot"] = {{"elo", numberJson(game.bot->elo)}, {"playstyle", game.bot->playstyle}};
  json["pgn"] = game.pgn;
  for (const auto& [name, text] : game.otherMembers) json[name] = Json::parse(text, nullptr, false);
  return json;
}

std::string savedGameFault(const Json& entry) {
  auto game = savedGameFromJson(entry);
  return game ? library::savedGameFault(*game) : game.error();
}

library::EntryKey entryKeyFromJson(const Json& entry) {
  if (!entry.is_object()) return {};
  const library::EntryKey read = keyOf(entry, nullptr);
  const auto id = entry.find("id");
  const auto pgn = entry.find("pgn");
  return library::storedEntryKey(id != entry.end() && id->is_string() ? &read.id : nullptr, read.timestamp,
                                 read.inProgress, pgn != entry.end() && pgn->is_string());
}

LibraryWrite upsertGames(const Json& stored, const Json& given, std::size_t limit) {
  const Json storedList = stored.is_array() ? stored : Json::array();
  const Json givenList = given.is_array() ? given : Json::array();
  std::unordered_set<std::string> savedIds;
  for (const auto& entry : givenList) savedIds.insert(keyOf(entry, nullptr).id);
  const auto givenKeys = keysOf(givenList, &savedIds);
  auto storedKeys = keysOf(storedList, nullptr);
  const auto order = library::mergeOrder(givenKeys, storedKeys);

  std::vector<library::EntryKey> ordered;
  ordered.reserve(order.size());
  for (std::size_t index : order) {
    ordered.push_back(index < givenKeys.size() ? givenKeys[index] : storedKeys[index - givenKeys.size()]);
  }
  const auto kept = library::trimTo(ordered, limit);
  LibraryWrite write;
  write.dropped = ordered.size() - kept.size();
  for (std::size_t position : kept) {
    const std::size_t index = order[position];
    write.games.push_back(index < givenList.size() ? givenList[index] : storedList[index - givenList.size()]);
  }
  return write;
}

LibraryWrite trimLibrary(const Json& games, std::size_t target, const std::vector<std::string>& savedIds) {
  if (!games.is_array()) return {};
  const std::unordered_set<std::string> saved(savedIds.begin(), savedIds.end());
  const auto keys = keysOf(games, &saved);
  const auto kept = library::trimTo(keys, target);
  LibraryWrite write;
  write.dropped = keys.size() - kept.size();
  for (std::size_t position : kept) write.games.push_back(games[position]);
  return write;
}

Json computeStats(const Json& games) {
  library::PlayerStats stats;
  if (games.is_array()) {
    for (const auto& game : games) {
      const std::string mode = textOr(game, "mode", "");
      const std::string result = textOr(game, "playerResult", "");
      library::countGame(stats, {mode, result});
    }
  }
  return {{"games", stats.games}, {"wins", stats.wins}, {"draws", stats.draws}, {"losses", stats.losses}};
}

std::string truncateUtf8(std::string_view text, std::size_t maxCodePoints) {
  const std::string valid = chess::toValidUtf8(text);
  std::size_t count = 0;
  for (std::size_t i = 0; i < valid.size(); ++i) {
    const auto byte = static_cast<unsigned char>(valid[i]);
    if ((byte & 0xC0) != 0x80) {
      if (count == maxCodePoints) return valid.substr(0, i);
      ++count;
    }
  }
  return valid;
}

Json buildPublicProfile(const Json& settingsIn, const Json& games) {
  const Json settings = mergeSettings(defaultSettings(), settingsIn);
  Json profile = {
      {"avatar", truncateUtf8(textOr(settings, "avatar", "knight"), library::ProfileLimits::avatar)},
      {"color", truncateUtf8(textOr(settings, "avatarColor", "amber"), library::ProfileLimits::color)},
      {"bio", truncateUtf8(textOr(settings, "bio", ""), library::ProfileLimits::bio)},
      {"favoriteOpening", truncateUtf8(textOr(settings, "favoriteOpening", ""), library::ProfileLimits::favoriteOpening)},
      {"stats", computeStats(games)},
  };
  const Json& account = settings["chesscom"];
  if (settings["shareChessCom"].get<bool>() && account.is_object()) {
    Json chesscom = {{"username", truncateUtf8(textOr(account, "username", ""), library::ProfileLimits::chessComUsername)}};
    if (auto ratings = account.find("ratings"); ratings != account.end() && ratings->is_object()) {
      for (const char* name : {"bullet", "blitz", "rapid"}) {
        auto rating = ratings->find(name);
        if (rating != ratings->end() && isFiniteNumber(*rating)) chesscom[name] = *rating;
      }
    }
    profile["chesscom"] = std::move(chesscom);
  }
  return profile;
}

Result<Backup, std::string> readBackup(std::string_view text) {
  Json document = Json::parse(text.begin(), text.end(), nullptr, false);
  if (document.is_discarded()) return fail(std::string(library::kBackupNotJson));
  if (!document.is_object() || !document.contains("app") || document["app"] != "pawnforge") {
    return fail(std::string(kNotABackup));
  }
  Backup backup;
  if (document.contains("settings") && !document["settings"].is_null()) {
    if (!document["settings"].is_object()) {
      return fail(std::string(library::kBackupSettingsUnreadable));
    }
    backup.settings = document["settings"];
    // The cloud API key is never carried by a backup, even a hand-made one.
    backup.settings.erase("byokApiKey");
  }
  if (document.contains("games") && !document["games"].is_null()) {
    if (!document["games"].is_array()) {
      return fail(std::string(library::kBackupGamesUnreadable));
    }
    const Json& games = document["games"];
    for (std::size_t i = 0; i < games.size(); ++i) {
      const std::string fault = savedGameFault(games[i]);
      if (!fault.empty()) {
        return fail(library::backupGameFaultMessage(i, fault));
      }
    }
    backup.games = games;
  }
  return backup;
}

std::string backupDocument(const Json& settings, const Json& games) {
  Json document = Json::object();
  document["app"] = "pawnforge";
  document["settings"] = settings;
  document["games"] = games.is_array() ? games : Json::array();
  return document.dump(2, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pawnforge::records
