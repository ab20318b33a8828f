/*
 * Checks the library layer's JSON records: settings are merged field by field over defaults or the
 * current record, games are upserted newest first and trimmed to a limit that spares games in
 * progress and the ones being saved, statistics and the public profile are derived from them, and
 * backups are checked as a whole before anything is read. Each test builds its input as literal
 * JSON and compares ids, dumps or error text, so key order, number types and the exact French
 * messages are all part of what is checked.
 */
#include <gtest/gtest.h>

#include "json/library_json.h"
#include "library/settings_rules.h"
#include "library/statistics.h"

using namespace pawnforge;
using records::Json;

namespace {

// Minimal saved game with a string id, a timestamp, mode "bot" and a pgn; "inProgress" is written
// only when true, so a finished game simply lacks the member.
Json game(const std::string& id, double timestamp, bool inProgress = false) {
  Json entry = {{"id", id}, {"timestamp", timestamp}, {"mode", "bot"}, {"pgn", "1. e4 *"}};
  if (inProgress) entry["inProgress"] = true;
  return entry;
}

// Ids in list order, which is what the ordering cases compare; it reads each entry's "id" as a
// string.
std::vector<std::string> idsOf(const Json& games) {
  std::vector<std::string> ids;
  for (const auto& entry : games) ids.push_back(entry["id"].get<std::string>());
  return ids;
}

}  // namespace

// Comparing dumps rather than values also checks the number types: botElo must come out as the
// integer 1400 and volume as 0.8.
TEST(Settings, DefaultsRecord) {
  const Json defaults = records::defaultSettings();
  EXPECT_EQ(defaults.size(), 31u);
  // The first key must be "name", so the record keeps its members in the order they were inserted,
  // not sorted.
  EXPECT_EQ(defaults.begin().key(), "name");
  EXPECT_EQ(defaults["name"], "Joueur");
  EXPECT_EQ(defaults["botElo"].dump(), "1400");
  EXPECT_EQ(defaults["volume"].dump(), "0.8");
  EXPECT_TRUE(defaults["serverUrl"].is_null());
  EXPECT_TRUE(defaults["chesscom"].is_null());
  EXPECT_EQ(defaults["localOllamaUrl"], "http://127.0.0.1:11434");
  EXPECT_EQ(defaults["byokBaseUrl"], "https://api.openai.com/v1");
  // The third preset (index 2) is the one checked: 180 s plus 2 s a move.
  EXPECT_EQ(records::timeControlsJson()[2].dump(), R"({"label":"Blitz 3+2","initialSeconds":180,"incrementSeconds":2})");
}

// Each stored field either survives (valid) or falls back to the default (invalid).
TEST(Settings, StoredFieldsAreCheckedOneByOne) {
  // Each row names one field, the JSON text stored for it and the dump expected after loading.
  struct Case {
    const char* field;
    const char* stored;
    const char* loaded;
  };
  // Out-of-range, wrongly typed and fractional values all fall back: 9999, the string "1800" and
  // 1450.5 each give the default 1400, and a botDelayMs of 500 gives 700.
  const Case cases[] = {
      {"botElo", "2100", "2100"},
      {"botElo", "9999", "1400"},
      {"botElo", "\"1800\"", "1400"},
      {"botElo", "1450.5", "1400"},
      {"volume", "0.35", "0.35"},
      {"volume", "-0.1", "0.8"},
      {"botTimeIdx", "4", "4"},
      {"botTimeIdx", "5", "0"},
      {"mpTimeIdx", "null", "2"},
      {"botDelayMs", "1600", "1600"},
      {"botDelayMs", "500", "700"},
      {"notation", "\"en\"", "\"en\""},
      {"notation", "\"de\"", "\"fr\""},
      {"aiMode", "\"disabled\"", "\"disabled\""},
      {"aiMode", "\"magic\"", "\"server_asus\""},
      {"muted", "\"yes\"", "false"},
      {"name", "42", "\"Joueur\""},
      {"avatar", "\"dragon\"", "\"dragon\""},  // drawn as the knight, kept as stored
      {"serverUrl", "\"https://pf.example.org\"", "\"https://pf.example.org\""},
      {"serverUrl", "\"http://127.0.0.1:4100/\"", "\"http://127.0.0.1:4100/\""},
      {"serverUrl", "\"http://\"", "null"},
      {"serverUrl", "\"http://127.0.0.1:41a0\"", "null"},
      {"serverUrl", "\"ftp://x.org\"", "null"},
      {"serverUrl", "\"http://a b\"", "null"},
      {"localOllamaUrl", "\"htt\"", "\"http://127.0.0.1:11434\""},
      {"chesscom", "null", "null"},
      {"chesscom", "{\"username\":\"zoe\",\"x\":1}", "{\"username\":\"zoe\",\"x\":1}"},
      {"chesscom", "\"zoe\"", "null"},
      {"chesscom", "{\"ratings\":{}}", "null"},
  };
  // Only one field is stored over fresh defaults, so each row exercises that field's check alone.
  for (const auto& c : cases) {
    Json stored = Json::object();
    stored[c.field] = Json::parse(c.stored);
    const Json loaded = records::mergeSettings(records::defaultSettings(), stored);
    // Comparing dumps tells a string "1800" apart from the number 1800, so a kept value must also
    // keep its type.
    EXPECT_EQ(loaded[c.field].dump(), c.loaded) << c.field << " stored " << c.stored;
  }
}

TEST(Settings, OldRecordsUnknownFieldsAndEdits) {
  // An older record lacking fields loads them at their defaults; unknown fields stay.
  const Json stored = Json::parse(R"({"name":"Zoé","botElo":1900,"futureField":{"a":1}})");
  // Missing fields come from the defaults passed as the base, and fields the merge does not know,
  // such as "futureField", are copied through unchanged.
  const Json loaded = records::mergeSettings(records::defaultSettings(), stored);
  EXPECT_EQ(loaded["name"], "Zoé");
  EXPECT_EQ(loaded["botElo"], 1900);
  EXPECT_EQ(loaded["showBotChat"], true);
  EXPECT_EQ(loaded["autoQueen"], false);
  EXPECT_EQ(loaded["futureField"]["a"], 1);
  // Not an object: the defaults (a bad stored value never blocks the start).
  EXPECT_EQ(records::mergeSettings(records::defaultSettings(), Json::parse("[1,2]")), records::defaultSettings());
  // An invalid edit keeps the current value rather than resetting it.
  const Json edited = records::mergeSettings(loaded, Json::parse(R"({"botElo":12,"muted":true,"serverUrl":"http://12"})"));
  // botElo 12 is refused, so 1900 from the base stays instead of the default 1400; muted and
  // serverUrl pass their checks and are taken.
  EXPECT_EQ(edited["botElo"], 1900);
  EXPECT_EQ(edited["muted"], true);
  EXPECT_EQ(edited["serverUrl"], "http://12");
}

// A reset keeps the profile fields (name, chesscom, bio) while every other field shown, including
// shareChessCom, boardTheme and serverUrl, returns to its default.
TEST(Settings, DefaultsKeepTheProfile) {
  Json current = records::defaultSettings();
  current["name"] = "Zoé";
  current["chesscom"] = {{"username", "zoe"}};
  current["shareChessCom"] = false;
  current["boardTheme"] = "wood";
  current["serverUrl"] = "http://10.0.0.2:4100";
  current["bio"] = "Salut";
  const Json reset = records::defaultSettingsKeepingProfile(current);
  EXPECT_EQ(reset["name"], "Zoé");
  EXPECT_EQ(reset["chesscom"]["username"], "zoe");
  EXPECT_EQ(reset["bio"], "Salut");
  EXPECT_EQ(reset["shareChessCom"], true);
  EXPECT_EQ(reset["boardTheme"], "emerald");
  EXPECT_TRUE(reset["serverUrl"].is_null());
}

// The stored list is already newest first; each case upserts into that same list with a limit of
// 100, large enough that nothing is dropped.
TEST(Library, UpsertReplacesByIdAndKeepsNewestFirst) {
  const Json stored = Json::array({game("c", 300), game("b", 200), game("a", 100)});
  struct Case {
    const char* name;
    Json given;
    std::vector<std::string> ids;
  };
  // An equal timestamp puts the given record before the stored one (e ahead of b), a record with
  // no timestamp goes last, and when one call repeats an id only its first record counts (g at
  // 250, not 50).
  const Case cases[] = {
      {"new newest", Json::array({game("d", 400)}), {"d", "c", "b", "a"}},
      {"replace keeps place", Json::array({game("b", 200)}), {"c", "b", "a"}},
      {"replace moves by timestamp", Json::array({game("a", 350)}), {"a", "c", "b"}},
      {"equal timestamp: given first", Json::array({game("e", 200)}), {"c", "e", "b", "a"}},
      {"missing timestamp last", Json::array({Json{{"id", "f"}, {"pgn", ""}}}), {"c", "b", "a", "f"}},
      {"repeated id once", Json::array({game("g", 250), game("g", 50)}), {"c", "g", "b", "a"}},
  };
  for (const auto& c : cases) {
    const auto write = records::upsertGames(stored, c.given, 100);
    EXPECT_EQ(idsOf(write.games), c.ids) << c.name;
    EXPECT_EQ(write.dropped, 0u) << c.name;
  }
  // Replacing b with the same timestamp keeps it at index 1 but takes the new record's content.
  const auto replaced = records::upsertGames(stored, Json::array({Json{{"id", "b"}, {"timestamp", 200}, {"pgn", "1. d4 *"}}}), 100);
  EXPECT_EQ(replaced.games[1]["pgn"], "1. d4 *");
}

// Past the limit, the oldest finished game goes first; games in progress and the given records are
// dropped only when nothing else is left.
TEST(Library, LimitAndShrinkSpareGamesInProgressAndTheSavedOnes) {
  // Oldest first in the list: a (in progress, oldest), b, c, d (newest finished).
  const Json stored = Json::array({game("d", 400), game("c", 300), game("b", 200), game("a", 100, true)});
  struct Case {
    const char* name;
    Json given;
    std::size_t limit;
    std::vector<std::string> ids;
    std::size_t dropped;
  };
  // Traces: adding e at 500 with limit 4 makes five games and drops b, because a is in progress.
  // Adding z at 1 also drops b, since z is the given record. With limit 1 and e given, d, c and b
  // go, then a as the oldest game in progress: four dropped.
  const Case cases[] = {
      {"at the limit nothing goes", Json::array({game("c", 300)}), 4, {"d", "c", "b", "a"}, 0},
      {"oldest finished goes, not the game in progress", Json::array({game("e", 500)}), 4, {"e", "d", "c", "a"}, 1},
      {"an old given record stays", Json::array({game("z", 1)}), 4, {"d", "c", "a", "z"}, 1},
      {"only games in progress left: the oldest of them", Json::array({game("e", 500, true)}), 1, {"e"}, 4},
  };
  for (const auto& c : cases) {
    const auto write = records::upsertGames(stored, c.given, c.limit);
    EXPECT_EQ(idsOf(write.games), c.ids) << c.name;
    EXPECT_EQ(write.dropped, c.dropped) << c.name;
  }
  // Limit 2 sparing b: finished d and c go, b is spared and a is in progress, leaving b then a.
  const auto trimmed = records::trimLibrary(stored, 2, {"b"});
  EXPECT_EQ(idsOf(trimmed.games), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(trimmed.dropped, 2u);
}

// Only finished games in modes "bot" and "multiplayer" with a known result count; chesscom,
// in-progress, imported and unknown-result entries are skipped.
TEST(Library, StatisticsCountFinishedGamesPlayedHere) {
  const Json games = Json::parse(R"([
    {"id":"1","mode":"bot","playerResult":"win","pgn":""},
    {"id":"2","mode":"bot","playerResult":"win","pgn":""},
    {"id":"3","mode":"multiplayer","playerResult":"win","pgn":""},
    {"id":"4","mode":"bot","playerResult":"draw","pgn":""},
    {"id":"5","mode":"bot","playerResult":"loss","pgn":""},
    {"id":"6","mode":"multiplayer","playerResult":"loss","pgn":""},
    {"id":"7","mode":"chesscom","playerResult":"win","pgn":""},
    {"id":"8","mode":"bot","inProgress":true,"pgn":""},
    {"id":"9","mode":"imported","pgn":""},
    {"id":"10","mode":"bot","playerResult":"nonsense","pgn":""}])");
  // Ids 1 to 6 count: wins 1, 2 and 3, draw 4, losses 5 and 6.
  EXPECT_EQ(records::computeStats(games).dump(), R"({"games":6,"wins":3,"draws":1,"losses":2})");
  // 58 fits three wins plus half a draw over six games, 3.5/6 ≈ 58.3; with no games the rate is -1
  // rather than a division by zero.
  EXPECT_EQ(library::successRate({6, 3, 1, 2}), 58);
  EXPECT_EQ(library::successRate({}), -1);
  // A value that is not an array gives all-zero counts rather than failing.
  EXPECT_EQ(records::computeStats(Json::object()).dump(), R"({"games":0,"wins":0,"draws":0,"losses":0})");
}

// Profile text is capped by character count: bio 200 down to 160, avatar 25 down to 20.
// favoriteOpening holds invalid UTF-8 bytes, so only a byte bound is asserted.
TEST(Library, PublicProfileIsBounded) {
  Json settings = records::defaultSettings();
  settings["bio"] = std::string(200, 'b');
  settings["favoriteOpening"] = std::string(30, 'x') + std::string(40, '\xC3') ;  // broken UTF-8 too
  settings["avatar"] = std::string(25, 'a');
  settings["chesscom"] = Json::parse(R"({"username":"zoé-très-très-longue-identité-chess-com-xyz","ratings":{"bullet":1200,"rapid":"?"}})");
  Json profile = records::buildPublicProfile(settings, Json::array());
  EXPECT_EQ(profile["bio"].get<std::string>().size(), 160u);
  EXPECT_EQ(profile["avatar"].get<std::string>().size(), 20u);
  EXPECT_LE(profile["favoriteOpening"].get<std::string>().size(), 60u * 3);
  // Only numeric chesscom ratings are copied: the string "rapid" is dropped and the absent "blitz"
  // is not filled in.
  EXPECT_EQ(profile["chesscom"]["bullet"], 1200);
  EXPECT_FALSE(profile["chesscom"].contains("rapid"));
  EXPECT_FALSE(profile["chesscom"].contains("blitz"));
  // The limit counts characters, not bytes: "zoé-" is four characters but five bytes.
  EXPECT_EQ(records::truncateUtf8("zoé-très", 4), "zoé-");

  // With sharing off, the chesscom member is left out altogether.
  settings["shareChessCom"] = false;
  EXPECT_FALSE(records::buildPublicProfile(settings, Json::array()).contains("chesscom"));
}

// Errors follow the order of the checks: unreadable JSON, then the app marker (an array fails
// there too), then the shape of games and settings, then each game by its 1-based position, naming
// its first bad field.
TEST(Backup, ValidatedWholeBeforeAnything) {
  struct Case {
    const char* text;
    const char* error;  // empty when the file is accepted
  };
  // An absent games or settings member is accepted; only a present one of the wrong shape is
  // refused.
  const Case cases[] = {
      {R"({"app":"pawnforge","settings":{"botElo":1800},"games":[{"id":"bot_1","pgn":"1. e4 *","timestamp":5}]})", ""},
      {R"({"app":"pawnforge"})", ""},
      {"{oops", "Fichier illisible : ce n'est pas un fichier JSON."},
      {R"({"app":"autre","games":[]})", "Ce fichier n'est pas une sauvegarde Pawnforge."},
      {R"([1])", "Ce fichier n'est pas une sauvegarde Pawnforge."},
      {R"({"app":"pawnforge","games":{"id":"x"}})",
       "Sauvegarde invalide : la liste des parties n'est pas lisible. Rien n'a été modifié."},
      {R"({"app":"pawnforge","settings":"dark"})",
       "Sauvegarde invalide : les réglages ne sont pas lisibles. Rien n'a été modifié."},
      {R"({"app":"pawnforge","games":[{"id":"a","pgn":""},{"id":"b"}]})",
       "Sauvegarde invalide : la partie n° 2 a un champ « pgn » illisible. Rien n'a été modifié."},
      {R"({"app":"pawnforge","games":[{"id":"a","pgn":"","timestamp":"hier"}]})",
       "Sauvegarde invalide : la partie n° 1 a un champ « timestamp » illisible. Rien n'a été modifié."},
      {R"({"app":"pawnforge","games":[{"id":"a","pgn":"","accuracy":{"white":80}}]})",
       "Sauvegarde invalide : la partie n° 1 a un champ « accuracy » illisible. Rien n'a été modifié."},
      {R"({"app":"pawnforge","games":[{"id":"","pgn":""}]})",
       "Sauvegarde invalide : la partie n° 1 a un champ « id » illisible. Rien n'a été modifié."},
      {R"({"app":"pawnforge","games":[{"id":"a","pgn":"","mode":"online"}]})",
       "Sauvegarde invalide : la partie n° 1 a un champ « mode » illisible. Rien n'a été modifié."},
  };
  for (const auto& c : cases) {
    auto backup = records::readBackup(c.text);
    // An empty expected error means the file must be accepted, and its error is printed if it is
    // not.
    if (std::string(c.error).empty()) {
      EXPECT_TRUE(backup) << c.text << ": " << backup.error();
    } else {
      ASSERT_FALSE(backup) << c.text;
      EXPECT_EQ(backup.error(), c.error) << c.text;
    }
  }
}

// The document is pretty-printed with two-space indentation and "app" as its first key, which the
// 24-character prefix checks.
TEST(Backup, DocumentRoundTripsWithoutTheApiKey) {
  Json settings = records::defaultSettings();
  const Json games = Json::array({game("b", 2), game("a", 1)});
  const std::string text = records::backupDocument(settings, games);
  EXPECT_EQ(text.substr(0, 24), "{\n  \"app\": \"pawnforge\",\n");
  auto back = records::readBackup(text);
  ASSERT_TRUE(back) << back.error();
  // Reading a written backup must give back exactly the same settings and games.
  EXPECT_EQ(back->settings, settings);
  EXPECT_EQ(back->games, games);
  // A stored byokApiKey is removed on reading, so a backup never brings a key into the settings.
  auto withKey = records::readBackup(R"({"app":"pawnforge","settings":{"byokApiKey":"sk-1"}})");
  ASSERT_TRUE(withKey);
  EXPECT_FALSE(withKey->settings.contains("byokApiKey"));
}
