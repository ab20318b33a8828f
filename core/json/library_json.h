// The settings record, the saved-games library, the public profile and backups as JSON: the
// forms the page stores, read into the library's records (core/library) and written back. The
// settings table, the saved game's rules, the order, the backup's messages and the profile's
// limits are the library's; this file converts and applies them to JSON.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "chess/result.h"
#include "json/records_json.h"
#include "library/library_order.h"
#include "library/saved_game.h"

namespace pawnforge::records {

// The defaults record, fields in their order.
Json defaultSettings();

// `patch` merged over `base` field by field: a known field is taken only when its value is valid
// (type, range, choices); otherwise `base` keeps its value. Unknown fields are kept as they come.
// A patch that is not an object changes nothing. With the defaults as base this reads a stored
// record; with the current record as base it applies an edit.
Json mergeSettings(const Json& base, const Json& patch);

// The defaults, with the linked account and the profile texts of `current` kept.
Json defaultSettingsKeepingProfile(const Json& current);

Json timeControlsJson();

// The SavedGame of a JSON entry; the error is the name of the first member of the wrong type
// (null counts as absent). Values are judged by library::savedGameFault.
Result<library::SavedGame, std::string> savedGameFromJson(const Json& entry);
Json toJson(const library::SavedGame& game);  // members in their order, absent ones left out

// An empty text when `entry` is a usable SavedGame, else the name of the first faulty field.
std::string savedGameFault(const Json& entry);

// The key of a stored entry for the library order: an entry without a text id or a text pgn
// gets an empty id (the order drops it).
library::EntryKey entryKeyFromJson(const Json& entry);

struct LibraryWrite {
  Json games = Json::array();
  std::size_t dropped = 0;  // older entries that had to go for the limit
};

// The given records put into the stored list: same id replaced, newest first, at most `limit`
// entries; games in progress and the given records are the last to go.
LibraryWrite upsertGames(const Json& stored, const Json& given, std::size_t limit);

// The list cut to `target` entries by the same preference (used when storage refuses a write);
// `savedIds` are the records of the save under way.
LibraryWrite trimLibrary(const Json& games, std::size_t target, const std::vector<std::string>& savedIds);

Json computeStats(const Json& games);  // {games, wins, draws, losses}

// The PlayerProfile sent to opponents, every text and number within the room protocol's limits.
Json buildPublicProfile(const Json& settings, const Json& games);

struct Backup {
  Json settings = Json::object();  // as in the file: merge it with mergeSettings
  Json games = Json::array();
};

using library::kNotABackup;

// The whole file checked before anything is written: the mark, `settings` an object, `games` an
// array of usable entries. The error text says what is wrong, in French.
Result<Backup, std::string> readBackup(std::string_view text);

// The backup document: {app, settings, games}, indented with two spaces.
std::string backupDocument(const Json& settings, const Json& games);

// The first `maxCodePoints` characters of a UTF-8 text.
std::string truncateUtf8(std::string_view text, std::size_t maxCodePoints);

}  // namespace pawnforge::records
