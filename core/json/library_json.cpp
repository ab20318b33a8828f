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

bool isOneOf(const Json& value, std::initializer_list<std::string_view> choices) {
  if (!value.is_string()) return false;
  const auto& text = value.get_ref<const std::string&>();
  return std::find(choices.begin(), choices.end(), text) != choices.end();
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

std::string savedGameFault(const Json& entry) {
  if (!entry.is_object()) return "partie";
  auto has = [&](const char* name) { return entry.contains(name) && !entry[name].is_null(); };
  if (!entry.contains("id") || !entry["id"].is_string() || entry["id"].get_ref<const std::string&>().empty()) {
    return "id";
  }
  if (!entry.contains("pgn") || !entry["pgn"].is_string()) return "pgn";
  if (has("timestamp") && !isFiniteNumber(entry["timestamp"])) return "timestamp";
  if (has("mode") && !isOneOf(entry["mode"], {"bot", "multiplayer", "chesscom", "imported"})) return "mode";
  for (const char* name : {"playedAt", "whiteName", "blackName", "resultLabel", "openingName"}) {
    if (has(name) && !entry[name].is_string()) return name;
  }
  if (has("playerResult") && !isOneOf(entry["playerResult"], {"win", "loss", "draw"})) return "playerResult";
  if (has("playerColor") && !isOneOf(entry["playerColor"], {"white", "black"})) return "playerColor";
  if (has("inProgress") && !entry["inProgress"].is_boolean()) return "inProgress";
  if (has("accuracy")) {
    const Json& accuracy = entry["accuracy"];
    if (!accuracy.is_object() || !isFiniteNumber(accuracy.value("white", Json())) ||
        !isFiniteNumber(accuracy.value("black", Json()))) {
      return "accuracy";
    }
  }
  if (has("bot")) {
    const Json& bot = entry["bot"];
    if (!bot.is_object() || !isFiniteNumber(bot.value("elo", Json())) || !bot.value("playstyle", Json()).is_string()) {
      return "bot";
    }
  }
  return {};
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
      {"avatar", truncateUtf8(textOr(settings, "avatar", "knight"), 20)},
      {"color", truncateUtf8(textOr(settings, "avatarColor", "amber"), 20)},
      {"bio", truncateUtf8(textOr(settings, "bio", ""), 160)},
      {"favoriteOpening", truncateUtf8(textOr(settings, "favoriteOpening", ""), 60)},
      {"stats", computeStats(games)},
  };
  const Json& account = settings["chesscom"];
  if (settings["shareChessCom"].get<bool>() && account.is_object()) {
    Json chesscom = {{"username", truncateUtf8(textOr(account, "username", ""), 40)}};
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
  if (document.is_discarded()) return fail(std::string("Fichier illisible : ce n'est pas un fichier JSON."));
  if (!document.is_object() || !document.contains("app") || document["app"] != "pawnforge") {
    return fail(std::string(kNotABackup));
  }
  Backup backup;
  if (document.contains("settings") && !document["settings"].is_null()) {
    if (!document["settings"].is_object()) {
      return fail(std::string("Sauvegarde invalide : les réglages ne sont pas lisibles. Rien n'a été modifié."));
    }
    backup.settings = document["settings"];
    // The cloud API key is never carried by a backup, even a hand-made one.
    backup.settings.erase("byokApiKey");
  }
  if (document.contains("games") && !document["games"].is_null()) {
    if (!document["games"].is_array()) {
      return fail(std::string("Sauvegarde invalide : la liste des parties n'est pas lisible. Rien n'a été modifié."));
    }
    const Json& games = document["games"];
    for (std::size_t i = 0; i < games.size(); ++i) {
      const std::string fault = savedGameFault(games[i]);
      if (!fault.empty()) {
        return fail("Sauvegarde invalide : la partie n° " + std::to_string(i + 1) + " a un champ « " + fault +
                    " » illisible. Rien n'a été modifié.");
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
