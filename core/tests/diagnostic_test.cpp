/*
 * Tests the Chess.com diagnostic pipeline on hand-built archive data. Readers turn the API's
 * player, stats, archive-list and monthly-games answers into records, dropping odd members one by
 * one, and recentGames and seenBy recast games from the player's side. planScan picks the newest
 * standard games and prepares each for review with clocks and openings. The caller reviews those
 * positions with engine answers, and finishScan turns the reviews into the report's figures,
 * blunders, openings, priorities and synthesis. The fixtures give known engine scores at chosen
 * positions, so every figure can be worked out by hand.
 */
#include <gtest/gtest.h>

#include <map>

#include "analysis/review.h"
#include "chess/openings.h"
#include "chess/utf8.h"
#include "diagnostic/chesscom_api.h"
#include "diagnostic/chesscom_profile.h"
#include "diagnostic/scan.h"
#include "json/chesscom_json.h"

using namespace pawnforge;
using namespace pawnforge::diagnostic;
using records::Json;

namespace {

// ---- Fixtures in the shapes of Chess.com's published-data API --------------------------------

struct FixtureGame {
  // archiveGame puts the id as the last segment of the game URL, and the reader recovers it from
  // there.
  std::string id;
  // Seconds; when two games share an end time they are ordered by id taken as a number.
  std::int64_t endTime;
  std::string white, black;
  std::string whiteResult, blackResult;
  std::string timeClass, timeControl;
  std::vector<std::string> moves;   // SAN
  std::vector<std::string> clocks;  // "h:mm:ss(.s)" after each move; empty: no clocks
  // Values such as chess960 or bughouse mark a variant, which the scan skips and counts.
  std::string rules = "chess";
  // The ECO and ECOUrl headers are written only when eco is not empty.
  std::string eco = "";
  std::string ecoUrl = "";
};

// The result tag comes from whichever side has win, and a draw otherwise. White moves are written
// "N. " and black moves "N... ", numbered i / 2 + 1, so index 6 is "4. Qe2". A clock comment
// follows every move that has one.
std::string pgnOf(const FixtureGame& g) {
  const std::string result = g.whiteResult == "win" ? "1-0" : g.blackResult == "win" ? "0-1" : "1/2-1/2";
  std::string pgn = "[Event \"Live Chess\"]\n[Site \"Chess.com\"]\n[Date \"2026.11.02\"]\n[Round \"-\"]\n"
                    "[White \"" + g.white + "\"]\n[Black \"" + g.black + "\"]\n[Result \"" + result + "\"]\n";
  if (!g.eco.empty()) pgn += "[ECO \"" + g.eco + "\"]\n[ECOUrl \"" + g.ecoUrl + "\"]\n";
  pgn += "[WhiteElo \"1500\"]\n[BlackElo \"1480\"]\n[TimeControl \"" + g.timeControl + "\"]\n\n";
  for (std::size_t i = 0; i < g.moves.size(); ++i) {
    const std::string number = std::to_string(i / 2 + 1);
    pgn += number + (i % 2 == 0 ? ". " : "... ") + g.moves[i] + " ";
    if (i < g.clocks.size()) pgn += "{[%clk " + g.clocks[i] + "]} ";
  }
  return pgn + result + "\n";
}

// One side of a game as the archive lists it; the readers are shown taking the rating, result and
// username.
Json side(const std::string& name, const std::string& result, int rating) {
  return Json{{"rating", rating},
              {"result", result},
              {"@id", "https://api.chess.com/pub/player/" + name},
              {"username", name},
              {"uuid", "u-" + name}};
}

// The ratings 1500 and 1480 set here are the values the monthly and profile tests expect back.
Json archiveGame(const FixtureGame& g) {
  return Json{{"url", "https://www.chess.com/game/live/" + g.id},
              {"pgn", pgnOf(g)},
              {"time_control", g.timeControl},
              {"end_time", g.endTime},
              {"rated", true},
              {"tcn", "mC0Kgv"},
              {"uuid", "uuid-" + g.id},
              {"initial_setup", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"},
              {"fen", "8/8/8/8/8/8/8/8 w - - 0 1"},
              {"time_class", g.timeClass},
              {"rules", g.rules},
              {"white", side(g.white, g.whiteResult, 1500)},
              {"black", side(g.black, g.blackResult, 1480)}};
}

// Eight and ten plies, so the player makes 4 moves in an Italian game and 5 in a Queen's Gambit
// game, all before move 11.
const std::vector<std::string> kItalian = {"e4", "e5", "Nf3", "Nc6", "Bc4", "Bc5", "Qe2", "Nd4"};
const std::vector<std::string> kQueensGambit = {"d4", "d5", "c4", "e6", "Nc3", "Nf6", "Bg5", "Be7", "e3", "O-O"};

// Alice's month, oldest first as the archive lists it. What the scan of her 5 newest games must find:
// - 103 (blitz 180+2, white, won): 4.Qe2 blunders 6.3 pawns, played in 1 s with 170 s left: impulsive.
// - 102 (rapid 600, black, lost): 4...Be7 blunders 3.7 pawns with 40 s left (not in time trouble),
//   5...O-O runs into a mate (capped at 10: a 9.0 pawns drop) with 19 s left: time trouble.
// - 101 (blitz, white, drawn) and 99 (bullet, black, lost, same end time as 101): no blunder.
// - 104 (Chess960, newest): skipped and counted. 98: older than the 5 newest, not scanned.
std::vector<FixtureGame> aliceMonth() {
  // In 102 the name is spelt alice, and the profile test asks for ALICE, so matching ignores case.
  // Alice plays Black there, so her clocks are the odd entries, and the time she had on starting a
  // move is her previous clock: 40 s before Be7, 19 s before O-O. In 103 she had 170 s before Qe2
  // and 171 s after with the 2 s increment, so the move took 1 s.
  return {
      {"98", 1700000000, "Alice", "Dan", "win", "resigned", "blitz", "180+2", {"e4", "e5"}, {}},
      {"99", 1700000100, "Carol", "Alice", "win", "timeout", "bullet", "60", kQueensGambit, {}},
      {"101", 1700000100, "Alice", "Bob", "agreed", "agreed", "blitz", "180+2", kItalian, {}, "chess", "C50",
       "https://www.chess.com/openings/Italian-Game-Giuoco-Piano-4.Qe2"},
      {"102", 1700000200, "Carol", "alice", "win", "checkmated", "rapid", "600", kQueensGambit,
       {"0:09:58", "0:09:50", "0:09:57", "0:09:40", "0:09:55", "0:00:40", "0:09:50", "0:00:19", "0:09:45",
        "0:00:15", "0:09:40", "0:00:14"}},
      {"103", 1700000300, "Alice", "Bob", "win", "resigned", "blitz", "180+2", kItalian,
       {"0:03:01", "0:03:01", "0:02:59", "0:02:58", "0:02:50", "0:02:40", "0:02:51", "0:02:30.5"}},
      {"104", 1700000400, "Alice", "Eve", "win", "resigned", "blitz", "180+2", {"e4", "e5"}, {}, "chess960"},
  };
}

// Wraps the games in the monthly envelope and serialises it, so the readers are tested on text as
// the API delivers it.
std::string monthJson(const std::vector<FixtureGame>& games) {
  Json list = Json::array();
  for (const auto& g : games) list.push_back(archiveGame(g));
  return Json{{"games", list}}.dump();
}

// ---- Hand-made engine answers ----------------------------------------------------------------

analysis::LineAnalysis answer(int cpWhite, std::optional<int> mate = std::nullopt) {
  analysis::LineAnalysis a;
  a.lines.push_back({1, cpWhite, mate, "a1a1", "a1a1", {}, {}});  // never the played move
  return a;
}

// One answer per position: `cp` everywhere except the positions listed (index in review.fens).
std::vector<analysis::LineAnalysis> answers(std::size_t positions, int cp,
                                            const std::map<std::size_t, analysis::LineAnalysis>& at = {}) {
  // Every position defaults to the same score, so moves away from the listed indexes lose nothing
  // and score 100.
  std::vector<analysis::LineAnalysis> out(positions, answer(cp));
  // at() throws for an index past the end, so a fixture aimed beyond the game fails instead of
  // growing the list.
  for (const auto& [index, a] : at) out.at(index) = a;
  return out;
}

// fens[k] is the position after k plies, so 103's scores at 7 and 8 follow 4.Qe2 and 4...Nd4, and
// 102's at 8, 9 and 10 follow Be7, e3 and O-O. For White, 30 to -600 is a 6.3-pawn drop. For
// Black, 30 to 400 is 3.7, and 100 to a mate capped at 10 pawns is 9.0.
std::vector<analysis::GameReview> reviewsOf(const ScanPlan& plan) {
  std::vector<analysis::GameReview> reviews;
  for (const auto& game : plan.games) {
    const std::size_t n = game.review.fens.size();
    std::map<std::size_t, analysis::LineAnalysis> at;
    if (game.game.id == "103") {
      at = {{7, answer(-600)}, {8, answer(-600)}};  // after 4.Qe2
    } else if (game.game.id == "102") {
      at = {{8, answer(400)}, {9, answer(100)}, {10, answer(9980, 2)}};  // after 4...Be7, 5.e3, 5...O-O
    }
    reviews.push_back(analysis::assembleReview(game.review, answers(n, 30, at)));
  }
  return reviews;
}

}  // namespace

// ---- API readers -----------------------------------------------------------------------------

TEST(ChessComApi, PlayerAnswer) {
  // This answer has the usual members; the country comes from the last segment of its URL, giving
  // US.
  auto player = readChessComPlayer(
      R"({"avatar":"https://images.chesscomfiles.com/uploads/v1/user/1.jpg","player_id":41,
          "@id":"https://api.chess.com/pub/player/hikaru","url":"https://www.chess.com/member/Hikaru",
          "name":"H N","username":"hikaru","title":"GM","followers":1,
          "country":"https://api.chess.com/pub/country/US","last_online":1,"joined":1,"status":"premium",
          "is_streamer":true,"verified":false,"league":"Legend"})",
      "Hikaru");
  ASSERT_TRUE(player);
  EXPECT_EQ(player->username, "hikaru");
  EXPECT_EQ(player->avatar, "https://images.chesscomfiles.com/uploads/v1/user/1.jpg");
  EXPECT_EQ(player->title, "GM");
  EXPECT_EQ(player->country, "US");

  // Odd members are left out one by one; the asked name stands in for a missing username.
  auto odd = readChessComPlayer(R"json({"username":42,"avatar":"javascript:alert(1)","title":null,"country":7})json", "Bob");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->username, "Bob");
  EXPECT_FALSE(odd->avatar);
  EXPECT_FALSE(odd->title);
  EXPECT_FALSE(odd->country);

  // Empty, non-JSON, non-object and truncated bodies give no player at all.
  for (const char* bad : {"", "not json", "[1,2]", "\"text\"", "{\"username\":"}) {
    EXPECT_FALSE(readChessComPlayer(bad, "x")) << bad;
  }
}

TEST(ChessComApi, StatsAnswer) {
  // Only each class's last rating is read: bullet has just best and stays empty, daily is not
  // among the outputs, and 1502.6 rounds to 1503.
  auto ratings = readChessComStats(
      R"({"chess_daily":{"last":{"rating":1200,"date":1,"rd":50}},
          "chess_rapid":{"last":{"rating":1650,"date":1,"rd":50},"best":{"rating":1800},"record":{"win":3}},
          "chess_blitz":{"last":{"rating":1502.6}},
          "chess_bullet":{"best":{"rating":1400}},
          "fide":0,"tactics":{"highest":{"rating":2000}}})");
  EXPECT_EQ(ratings.rapid, 1650);
  EXPECT_EQ(ratings.blitz, 1503);
  EXPECT_FALSE(ratings.bullet);  // no "last"

  // Wrong types at any depth, or a rating of 1e300 that no int can hold, leave every class empty
  // without failing.
  for (const char* odd : {"{}", "[]", "garbage", R"({"chess_rapid":"1500"})", R"({"chess_rapid":{"last":[]}})",
                          R"({"chess_rapid":{"last":{"rating":"1500"}}})", R"({"chess_rapid":{"last":{"rating":1e300}}})"}) {
    const auto none = readChessComStats(odd);
    EXPECT_FALSE(none.bullet || none.blitz || none.rapid) << odd;
  }
}

TEST(ChessComApi, ArchiveListAndPaths) {
  // Entries that are not strings are skipped, and a body without a string array gives an empty
  // list.
  EXPECT_EQ(readArchiveList(R"({"archives":["https://api.chess.com/pub/player/alice/games/2026/10",7,null,
                                            "https://api.chess.com/pub/player/alice/games/2026/11"]})"),
            (std::vector<std::string>{"https://api.chess.com/pub/player/alice/games/2026/10",
                                      "https://api.chess.com/pub/player/alice/games/2026/11"}));
  for (const char* odd : {"{}", R"({"archives":"x"})", "nope", "[]"}) EXPECT_TRUE(readArchiveList(odd).empty()) << odd;

  struct Case {
    const char* url;
    std::optional<std::string> path;
  };
  // Only an http or https URL with a host whose path is exactly
  // /pub/player/<name>/games/<year>/<two-digit month> is kept. A .. segment, an escaped slash, an
  // empty name, a query, a one-digit month, the archives listing, another scheme, a bare path or a
  // missing host all give nothing.
  const Case cases[] = {
      {"https://api.chess.com/pub/player/alice/games/2026/11", "/pub/player/alice/games/2026/11"},
      {"http://127.0.0.1:4567/pub/player/Al_ice-2/games/2025/01", "/pub/player/Al_ice-2/games/2025/01"},
      {"https://api.chess.com/pub/player/../games/2026/11", std::nullopt},
      {"https://api.chess.com/pub/player/a%2Fb/games/2026/11", std::nullopt},
      {"https://api.chess.com/pub/player/alice/games/2026/11?x=1", std::nullopt},
      {"https://api.chess.com/pub/player/alice/games/2026/1", std::nullopt},
      {"https://api.chess.com/pub/player/alice/games/archives", std::nullopt},
      {"https://api.chess.com/pub/player//games/2026/11", std::nullopt},
      {"ftp://api.chess.com/pub/player/alice/games/2026/11", std::nullopt},
      {"/pub/player/alice/games/2026/11", std::nullopt},
      {"https:///pub/player/alice/games/2026/11", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(archivePath(c.url), c.path) << c.url;
}

TEST(ChessComApi, MonthlyGames) {
  // The reader keeps archive order, oldest first, so 103 sits at index 4 and the Chess960 game
  // last.
  const auto games = readMonthlyGames(monthJson(aliceMonth()));
  ASSERT_EQ(games.size(), 6u);
  const ArchivedGame& g = games[4];
  EXPECT_EQ(g.id, "103");
  EXPECT_EQ(g.url, "https://www.chess.com/game/live/103");
  EXPECT_EQ(g.timeClass, "blitz");
  EXPECT_EQ(g.timeControl, "180+2");
  EXPECT_EQ(g.rules, "chess");
  EXPECT_EQ(g.whiteName, "Alice");
  EXPECT_EQ(g.blackName, "Bob");
  EXPECT_EQ(g.whiteResult, "win");
  EXPECT_EQ(g.blackResult, "resigned");
  EXPECT_EQ(g.whiteRating, 1500);
  EXPECT_EQ(g.blackRating, 1480);
  EXPECT_EQ(g.endTime, 1700000300);
  EXPECT_NE(g.pgn.find("[%clk 0:02:30.5]"), std::string::npos);
  EXPECT_EQ(games[5].rules, "chess960");

  // Odd members: each game keeps what it can; only a game without pgn, end time or identifier goes.
  const auto odd = readMonthlyGames(R"({"games":[
      {"url":"https://www.chess.com/game/daily/555","pgn":"1. e4 *","end_time":1.7e9,
       "white":"alice","black":{"username":["x"],"rating":"1500","result":7},"time_class":null},
      {"uuid":"abc-def","pgn":"1. d4 *","end_time":5},
      {"url":"https://www.chess.com/game/live/1","end_time":5},
      {"url":"https://www.chess.com/game/live/2","pgn":"1. c4 *","end_time":"5"},
      {"url":"https://www.chess.com/game/live/3","pgn":"1. c4 *","end_time":-5},
      {"pgn":"1. c4 *","end_time":6},
      7, null, "game"]})");
  ASSERT_EQ(odd.size(), 2u);
  EXPECT_EQ(odd[0].id, "555");
  EXPECT_EQ(odd[0].endTime, 1700000000);
  EXPECT_EQ(odd[0].whiteName, "");
  EXPECT_EQ(odd[0].blackName, "");
  EXPECT_FALSE(odd[0].blackRating);
  EXPECT_EQ(odd[0].timeClass, "");
  EXPECT_EQ(odd[0].rules, "chess");
  EXPECT_EQ(odd[1].id, "abc-def");

  // Empty text, a missing or non-array games member, truncated JSON and null all give no games.
  for (const char* bad : {"", "{}", R"({"games":{}})", "[]", "{\"games\":[", "null"}) {
    EXPECT_TRUE(readMonthlyGames(bad).empty()) << bad;
  }
}

// ---- Profile ---------------------------------------------------------------------------------

TEST(ChessComProfile, RecentGamesFromThePlayersSide) {
  // Games are sorted newest first and kept only when the player, matched regardless of case, sat
  // on either side, up to the asked count. Compared as text, "99" would sort before "101".
  const auto recent = recentGames(readMonthlyGames(monthJson(aliceMonth())), "ALICE", 5);
  std::vector<std::string> ids;
  for (const auto& g : recent) ids.push_back(g.id);
  // Newest first; 101 and 99 end together and go by number (101 > 99), not as text.
  EXPECT_EQ(ids, (std::vector<std::string>{"104", "103", "102", "101", "99"}));

  const auto& won = recent[1];
  EXPECT_EQ(won.playerColor, "white");
  EXPECT_EQ(won.playerWon, true);
  // The text is written from the player's side: White's win over a resigned opponent is a win by
  // resignation.
  EXPECT_EQ(won.resultText, "Victoire (abandon)");
  EXPECT_EQ(won.white, "Alice");
  EXPECT_EQ(won.whiteRating, 1500);
  EXPECT_EQ(won.timeClass, "blitz");
  EXPECT_EQ(won.endTime, 1700000300);
  const auto& lost = recent[2];
  EXPECT_EQ(lost.playerColor, "black");
  EXPECT_EQ(lost.playerWon, false);
  EXPECT_EQ(lost.resultText, "Défaite (mat)");
  const auto& drawn = recent[3];
  EXPECT_FALSE(drawn.playerWon.has_value());
  EXPECT_EQ(drawn.resultText, "Nulle (accord)");

  EXPECT_EQ(recentGames(readMonthlyGames(monthJson(aliceMonth())), "alice", 2).size(), 2u);
  EXPECT_TRUE(recentGames(readMonthlyGames(monthJson(aliceMonth())), "nobody", 50).empty());
  // No games with a limit of 0 gives nothing.
  EXPECT_TRUE(recentGames({}, "alice", 0).empty());
}

TEST(ChessComProfile, ResultTexts) {
  struct Case {
    const char *white, *black;
    std::optional<bool> whiteWon;
    const char* text;  // from White's side
  };
  // Each case is seen by aLICE, who plays White. playerWon follows White's own win or loss code,
  // or Black's win when White's is empty. Draw codes give no winner, and two empty codes read as
  // unknown.
  const Case cases[] = {
      {"win", "timeout", true, "Victoire (temps)"},
      {"win", "abandoned", true, "Victoire (partie quittée)"},
      {"timeout", "win", false, "Défaite (temps)"},
      {"stalemate", "stalemate", std::nullopt, "Nulle (pat)"},
      {"repetition", "repetition", std::nullopt, "Nulle (répétition)"},
      {"timevsinsufficient", "timevsinsufficient", std::nullopt, "Nulle (temps contre matériel insuffisant)"},
      {"resigned", "", false, "Défaite (abandon)"},
      {"", "win", false, "Défaite"},
      {"", "", std::nullopt, "Résultat inconnu"},
  };
  for (const Case& c : cases) {
    ArchivedGame game{};
    game.id = "1";
    game.whiteName = "Alice";
    game.blackName = "Bob";
    game.whiteResult = c.white;
    game.blackResult = c.black;
    auto seen = seenBy(game, "aLICE");
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->playerWon, c.whiteWon) << c.white << " " << c.black;
    EXPECT_EQ(seen->resultText, c.text);
  }
}

TEST(ChessComProfile, JsonPassesTheRecordCheck) {
  // The written JSON shows the third player member is the title and the fourth the country, and
  // the ratings go bullet, blitz, rapid.
  ChessComPlayer player{"Alice", "https://img/a.png", std::nullopt, "FR"};
  ChessComRatings ratings{std::nullopt, 1500, 1650};
  // Asking for 25 returns all six of Alice's games, the Chess960 one included, so the profile does
  // not skip variants.
  const auto recent = recentGames(readMonthlyGames(monthJson(aliceMonth())), "alice", 25);
  const Json json = Json::parse(chessComProfileJson(player, ratings, recent));
  ASSERT_TRUE(records::chessComProfileFromJson(json)) << records::chessComProfileFromJson(json).error();
  EXPECT_EQ(json["country"], "FR");
  EXPECT_FALSE(json.contains("title"));
  EXPECT_EQ(json["ratings"], (Json{{"blitz", 1500}, {"rapid", 1650}}));
  ASSERT_EQ(json["recentGames"].size(), 6u);
  // Index 3 is the drawn game 101, whose playerWon is written as null rather than left out.
  EXPECT_TRUE(json["recentGames"][3]["playerWon"].is_null());
  // Every recent game becomes a library entry.
  for (const auto& game : json["recentGames"]) {
    auto read = records::recentGameFromJson(game);
    ASSERT_TRUE(read);
    // Each written recent game must read back and be accepted by the library's entry builder,
    // given a display date.
    EXPECT_TRUE(library::chessComEntry(*read, "02/11/2026 10:00:00"));
  }

  // A profile with only a username and no ratings or games still passes, with an empty ratings
  // object.
  const Json bare = Json::parse(chessComProfileJson({"x", {}, {}, {}}, {}, {}));
  EXPECT_TRUE(records::chessComProfileFromJson(bare));
  EXPECT_EQ(bare["ratings"], Json::object());
}

// ---- Scan request ----------------------------------------------------------------------------

TEST(ScanRequest, Validation) {
  const auto repeated = [](const char* text, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += text;
    return out;
  };
  const std::string forty = repeated("é", 40);
  struct Case {
    std::string body;
    const char* username;  // nullptr: refused with `error`
    int maxGames;
    const char* error;
  };
  const char* kName = "Le pseudo Chess.com doit compter de 2 à 40 caractères.";
  const char* kGames = "Le nombre de parties doit être un nombre entier de 5 à 50.";
  const Case cases[] = {
      {R"({"username":"  alice  ","maxGames":10})", "alice", 10, ""},
      {R"({"username":"alice"})", "alice", 25, ""},
      {R"({"username":"alice","maxGames":null})", "alice", 25, ""},
      {R"({"username":"al","maxGames":5})", "al", 5, ""},
      {R"({"username":"alice","maxGames":50.0})", "alice", 50, ""},
      {"{\"username\":\"" + forty + "\"}", forty.c_str(), 25, ""},
      {R"({"username":" a "})", nullptr, 0, kName},
      {"{\"username\":\"" + forty + "\u00e9\"}", nullptr, 0, kName},
      {R"({"username":"   "})", nullptr, 0, kName},
      {R"({"username":"ali\u0000ce"})", nullptr, 0, "Le pseudo Chess.com contient des caractères invalides."},
      {R"({"maxGames":10})", nullptr, 0, "Le pseudo Chess.com est requis."},
      {R"({"username":12})", nullptr, 0, "Le pseudo Chess.com est requis."},
      {R"({"username":"alice","maxGames":4})", nullptr, 0, kGames},
      {R"({"username":"alice","maxGames":51})", nullptr, 0, kGames},
      {R"({"username":"alice","maxGames":10.5})", nullptr, 0, kGames},
      {R"({"username":"alice","maxGames":"10"})", nullptr, 0, kGames},
      {R"({"username":"alice","maxGames":1e300})", nullptr, 0, kGames},
      {R"({"username":"alice","maxGames":-10})", nullptr, 0, kGames},
      {"[]", nullptr, 0, "Corps JSON invalide."},
      {"username=alice", nullptr, 0, "Corps JSON invalide."},
      {"", nullptr, 0, "Corps JSON invalide."},
  };
  for (const Case& c : cases) {
    auto request = readScanRequest(c.body);
    if (c.username == nullptr) {
      ASSERT_FALSE(request) << c.body;
      EXPECT_EQ(request.error(), c.error) << c.body;
    } else {
      ASSERT_TRUE(request) << c.body << ": " << request.error();
      EXPECT_EQ(request->username, c.username);
      EXPECT_EQ(request->maxGames, c.maxGames) << c.body;
    }
  }
}

// ---- Clocks ----------------------------------------------------------------------------------

TEST(ScanClocks, ReadFromMoveComments) {
  struct Case {
    const char* comment;
    std::optional<double> seconds;
  };
  // The %clk tag is found anywhere in the comment, as h:mm:ss or m:ss with optional tenths and
  // extra spaces, so "12:05" is 725 s. An empty tag, letters, a lone number, an enormous hour
  // count and other tags such as %emt give no clock.
  const Case cases[] = {
      {"[%clk 0:03:00]", 180},
      {"[%clk 0:02:57.3]", 177.3},
      {"[%clk 1:00:00]", 3600},
      {"[%clk 12:05]", 725},
      {"[%timestamp 12] [%clk 0:00:09.5]", 9.5},
      {"  [%clk   0:00:00 ]", 0},
      {"[%clk]", std::nullopt},
      {"[%clk 0:xx:00]", std::nullopt},
      {"[%clk 7]", std::nullopt},
      {"[%clk 99999999:00:00]", std::nullopt},
      {"[%emt 0:00:03]", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    auto seconds = clockFromComment(c.comment);
    ASSERT_EQ(seconds.has_value(), c.seconds.has_value()) << c.comment;
    if (seconds) {
      // Tenths come from decimal parsing, so values are compared within 1e-9 rather than exactly.
      EXPECT_NEAR(*seconds, *c.seconds, 1e-9) << c.comment;
    }
  }
}

// ---- Plan and figures ------------------------------------------------------------------------

TEST(Scan, PlanTakesTheNewestStandardGames) {
  // The five newest games are 104 to 99. 104 is counted as skipped rather than replaced by 98, so
  // four games remain, newest first.
  const ScanPlan plan = planScan(readMonthlyGames(monthJson(aliceMonth())), {"alice", 5});
  EXPECT_EQ(plan.skippedVariants, 1);  // 104, Chess960, counts among the 5 newest
  std::vector<std::string> ids;
  for (const auto& g : plan.games) ids.push_back(g.game.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"103", "102", "101", "99"}));

  const ScanGamePlan& blitz = plan.games[0];
  EXPECT_EQ(blitz.seen.playerColor, "white");
  // "180+2" gives a 180 s start and a 2 s increment, and "600" gives 600 s and none. clockSeconds
  // holds each ply's clock as written, so 0:03:01 is 181 and 0:02:30.5 is 150.5.
  EXPECT_EQ(blitz.incrementSeconds, 2);
  EXPECT_EQ(blitz.startClockSeconds, 180);
  ASSERT_EQ(blitz.review.plies.size(), 8u);
  ASSERT_EQ(blitz.clockSeconds.size(), 8u);
  EXPECT_EQ(blitz.clockSeconds[0], 181);
  EXPECT_EQ(blitz.clockSeconds[7], 150.5);
  EXPECT_EQ(plan.games[1].incrementSeconds, 0);
  EXPECT_EQ(plan.games[1].startClockSeconds, 600);
  // No comments: every clock unknown, one per ply all the same.
  EXPECT_EQ(plan.games[2].clockSeconds, std::vector<std::optional<double>>(8));
  ASSERT_TRUE(plan.games[2].pgnOpening);
  // The expected name matches the game's ECOUrl slug, with hyphens as spaces and the trailing move
  // part gone.
  EXPECT_EQ(plan.games[2].pgnOpening->name, "Italian Game Giuoco Piano");

  // All of a month of variants: nothing to analyse, every one counted.
  auto variants = aliceMonth();
  for (auto& g : variants) g.rules = "bughouse";
  // With 50 asked and every game a variant, all six are counted and none are planned.
  const ScanPlan none = planScan(readMonthlyGames(monthJson(variants)), {"alice", 50});
  EXPECT_TRUE(none.games.empty());
  EXPECT_EQ(none.skippedVariants, 6);
}

TEST(Scan, FiguresOfKnownGames) {
  const ScanPlan plan = planScan(readMonthlyGames(monthJson(aliceMonth())), {"alice", 5});
  const ScanReport report = finishScan(plan, reviewsOf(plan));

  EXPECT_EQ(report.gamesAnalyzed, 4);
  EXPECT_EQ(report.skippedVariants, 1);
  // One win, one draw and two losses make 1.5 points out of 4.
  EXPECT_EQ(report.overallWinRatePct, 37.5);  // won, lost, drawn, lost
  EXPECT_EQ(report.blunders, 3);
  EXPECT_EQ(report.phaseBlunders.opening, 3);
  EXPECT_EQ(report.phaseBlunders.middlegame, 0);
  // Every player move in these short games comes before move 11, so all 18 are opening moves, and
  // the middlegame, having none, reports 100.
  EXPECT_EQ(report.phaseMoves.opening, 4 + 5 + 4 + 5);
  EXPECT_EQ(report.phaseAccuracy.middlegame, 100);  // no move there
  // Qe2 took 1 s, under the 2.5 s impulsive limit. O-O started with 19 s, under the 20 s
  // time-trouble limit, while Be7 started with 40 s and counts as neither.
  EXPECT_EQ(report.impulsiveBlunders, 1);
  EXPECT_EQ(report.timeTroubleBlunders, 1);

  // Per game, the player's accuracy: 103 three perfect moves and one blunder, 102 three and two.
  const double blunder103 = analysis::moveAccuracy(analysis::winPercent(30), analysis::winPercent(-600));
  // Black's accuracies use 100 minus White's win percentage, the mover's view.
  const double blunder102a = analysis::moveAccuracy(100 - analysis::winPercent(30), 100 - analysis::winPercent(400));
  const double blunder102b = analysis::moveAccuracy(100 - analysis::winPercent(100), 100 - analysis::winPercent(9980));
  // Each game's accuracy is the mean of the player's moves, rounded to a tenth, and the overall
  // figure averages the four games, with 101 and 99 at 100. Phase accuracy instead pools all 18
  // opening moves.
  const double game103 = analysis::roundToTenth((300 + blunder103) / 4);
  const double game102 = analysis::roundToTenth((300 + blunder102a + blunder102b) / 5);
  EXPECT_EQ(report.overallAccuracy, analysis::roundToTenth((game103 + game102 + 100 + 100) / 4));
  EXPECT_EQ(report.phaseAccuracy.opening, analysis::roundToTenth((15 * 100 + blunder103 + blunder102a + blunder102b) / 18));

  // Critical blunders are ordered by drop across games: 9.0, 6.3, then 3.7. The label names the
  // opponent and the time class in French, moveNumber is the full move, and bestUci is the engine
  // line's move.
  ASSERT_EQ(report.criticalBlunders.size(), 3u);
  const CriticalBlunder& first = report.criticalBlunders[0];
  EXPECT_EQ(first.gameLabel, "Contre Carol (rapide)");
  EXPECT_EQ(first.moveNumber, 5);
  EXPECT_EQ(first.playedSan, "O-O");
  EXPECT_EQ(first.evalDropPawns, 9.0);  // from +1 to a mate, counted as +10
  EXPECT_EQ(first.bestUci, "a1a1");
  EXPECT_EQ(first.playerColor, "black");
  EXPECT_EQ(first.fenBefore, plan.games[1].review.fens[9]);
  const CriticalBlunder& second = report.criticalBlunders[1];
  EXPECT_EQ(second.gameLabel, "Contre Bob (blitz)");
  EXPECT_EQ(second.moveNumber, 4);
  EXPECT_EQ(second.playedSan, "Qe2");
  EXPECT_EQ(second.evalDropPawns, 6.3);
  EXPECT_EQ(second.playerColor, "white");
  EXPECT_EQ(second.fenBefore, plan.games[0].review.fens[6]);
  EXPECT_EQ(report.criticalBlunders[2].playedSan, "Be7");
  EXPECT_EQ(report.criticalBlunders[2].evalDropPawns, 3.7);

  const auto italian = chess::identifyOpening(kItalian);
  const auto gambit = chess::identifyOpening(kQueensGambit);
  ASSERT_TRUE(italian && gambit);
  // The Italian games, 101 drawn and 103 won, give 75 %; both Queen's Gambit games were lost,
  // giving 0 %.
  ASSERT_EQ(report.bestOpenings.size(), 1u);
  EXPECT_EQ(report.bestOpenings[0].eco, italian->eco);
  EXPECT_EQ(report.bestOpenings[0].name, italian->name);
  EXPECT_EQ(report.bestOpenings[0].games, 2);
  EXPECT_EQ(report.bestOpenings[0].winRatePct, 75);
  ASSERT_EQ(report.weakestOpenings.size(), 1u);
  EXPECT_EQ(report.weakestOpenings[0].name, gambit->name);
  EXPECT_EQ(report.weakestOpenings[0].winRatePct, 0);

  // One impulsive and one time-trouble blunder put those two first, then the repertoire line names
  // the weakest opening's ECO.
  ASSERT_EQ(report.trainingPriorities.size(), 3u);
  EXPECT_TRUE(report.trainingPriorities[0].starts_with("Prends ton temps : 1 gaffe jouée en moins de 2,5 s"));
  EXPECT_TRUE(report.trainingPriorities[1].starts_with("Gestion de la pendule : 1 gaffe commise avec moins de 20 s"));
  EXPECT_TRUE(report.trainingPriorities[2].starts_with("Répertoire : retravaille " + gambit->eco));
  ASSERT_TRUE(report.coachSynthesis);
  EXPECT_TRUE(report.coachSynthesis->starts_with(
      "Sur tes 4 dernières parties analysées, tu marques 37,5 % des points (1 victoire, 1 nulle, 2 défaites)"));
  // 3 blunders over 4 games is 0.75 per game, printed to one decimal with a French comma as 0,8.
  EXPECT_NE(report.coachSynthesis->find("Tu as commis 3 gaffes, soit 0,8 par partie, dont 1 jouée trop vite et 1 en Zeitnot."),
            std::string::npos);
  EXPECT_NE(report.coachSynthesis->find("Ton ouverture la plus rentable : " + italian->eco + " " + italian->name +
                                        ", avec 75 % de réussite sur 2 parties."),
            std::string::npos);

  const Json json = Json::parse(scanReportJson(report));
  // The written report must pass the same record check used to read it back, with both time counts
  // grouped under timeManagement.
  ASSERT_TRUE(records::scanReportFromJson(json)) << records::scanReportFromJson(json).error();
  EXPECT_EQ(json["overallWinRatePct"], 37.5);
  EXPECT_EQ(json["timeManagement"], (Json{{"impulsiveBlunders", 1}, {"timeTroubleBlunders", 1}}));
  EXPECT_EQ(json["criticalBlunders"][0]["evalDropPawns"], 9.0);
}

// Phases go by the full-move number of the position before the move, set-up positions included.
TEST(Scan, PhaseBoundariesAndTheWeakestPhaseFirst) {
  // One game built by hand, so phases, sides and labels can be tested without a PGN; only the
  // fields the report reads are set.
  ScanPlan plan;
  plan.username = "alice";
  ScanGamePlan game;
  game.seen.id = "1";
  game.seen.playerColor = "white";
  game.seen.black = "Bob";
  game.seen.playerWon = false;
  plan.games.push_back(game);

  analysis::GameReview review;
  auto move = [](int ply, int fullMove, analysis::Color mover, double accuracy, const char* classification) {
    analysis::ReviewedMove m;
    m.ply = ply;
    m.mover = mover;
    m.san = "Kd1";
    // The phase comes from the full-move field of fenBefore, so this places each ply at any move
    // number.
    m.fenBefore = "4k3/8/8/8/8/8/8/4K3 " + std::string(mover == analysis::Color::White ? "w" : "b") + " - - 0 " +
                  std::to_string(fullMove);
    m.accuracy = accuracy;
    m.classification = classification;
    return m;
  };
  using analysis::Color;
  // Move 10 is opening, moves 11 and 26 are middlegame, and 27 and 40 are endgame. That gives
  // opening 90, middlegame (50 + 70) / 2 = 60, and endgame (100 + 80) / 2 = 90. Ply 2 is Black's
  // and, with the player on White, enters no figure.
  review.plies = {move(1, 10, Color::White, 90, "good"),       move(2, 10, Color::Black, 0, "blunder"),
                  move(3, 11, Color::White, 50, "blunder"),    move(4, 26, Color::White, 70, "inaccuracy"),
                  move(5, 27, Color::White, 100, "best"),      move(6, 40, Color::White, 80, "missed_win")};
  // Only White's summary is set, since the player has White, and the report's overall accuracy is
  // expected to show its 78.
  review.whiteSummary.accuracy = 78;
  const ScanReport report = finishScan(plan, {review});
  EXPECT_EQ(report.phaseMoves.opening, 1);
  EXPECT_EQ(report.phaseMoves.middlegame, 2);
  EXPECT_EQ(report.phaseMoves.endgame, 2);
  EXPECT_EQ(report.phaseAccuracy.opening, 90);
  EXPECT_EQ(report.phaseAccuracy.middlegame, 60);
  EXPECT_EQ(report.phaseAccuracy.endgame, 90);
  EXPECT_EQ(report.phaseBlunders.middlegame, 1);
  EXPECT_EQ(report.phaseBlunders.endgame, 1);  // a missed win counts as a blunder
  EXPECT_EQ(report.blunders, 2);                // Black's blunder is the opponent's
  EXPECT_EQ(report.overallAccuracy, 78);
  EXPECT_EQ(report.criticalBlunders[0].moveNumber, 11);
  // With no time class the label is just Contre and the opponent's name.
  EXPECT_EQ(report.criticalBlunders[0].gameLabel, "Contre Bob");
  // Two blunders in one game weigh more than the weakest phase, which comes next.
  ASSERT_EQ(report.trainingPriorities.size(), 3u);
  EXPECT_TRUE(report.trainingPriorities[0].starts_with("Vigilance tactique :")) << report.trainingPriorities[0];
  EXPECT_EQ(report.trainingPriorities[1],
            "Milieu de jeu : entraîne-toi au calcul et aux plans typiques de tes ouvertures. Ta précision n'y est "
            "que de 60 % (1 gaffe).");
  EXPECT_TRUE(report.trainingPriorities[2].starts_with("Rejoue tes erreurs critiques"));
  EXPECT_NE(report.coachSynthesis->find(
                " Ta phase la plus solide est l'ouverture (90 %), la plus fragile le milieu de jeu (60 %, 1 gaffe)."),
            std::string::npos)
      << *report.coachSynthesis;
}

TEST(Scan, NothingToAnalyse) {
  ScanPlan plan;
  plan.username = "alice";
  plan.skippedVariants = 3;
  // With no reviews the figures fall to 0 rather than dividing by zero, yet three priorities and a
  // synthesis are still written, and the JSON still passes its check.
  const ScanReport report = finishScan(plan, {});
  EXPECT_EQ(report.gamesAnalyzed, 0);
  EXPECT_EQ(report.overallWinRatePct, 0);
  EXPECT_EQ(report.overallAccuracy, 0);
  EXPECT_EQ(report.trainingPriorities.size(), 3u);
  EXPECT_TRUE(report.coachSynthesis->starts_with("Aucune partie d'échecs standard"));
  EXPECT_TRUE(records::scanReportFromJson(Json::parse(scanReportJson(report))));
}

TEST(Scan, ModelSynthesis) {
  const ScanPlan plan = planScan(readMonthlyGames(monthJson(aliceMonth())), {"alice", 5});
  ScanReport report = finishScan(plan, reviewsOf(plan));
  // The prompt carries the report's figures in French, with comma decimals and numbered
  // priorities; a phase without moves is reported as having none.
  const auto prompt = scanSynthesisPrompt(report);
  EXPECT_NE(prompt.system.find("tutoiement"), std::string::npos);
  EXPECT_NE(prompt.user.find("Diagnostic de alice"), std::string::npos);
  EXPECT_NE(prompt.user.find("- Taux de réussite : 37,5 %"), std::string::npos);
  EXPECT_NE(prompt.user.find("- Gaffes jouées avec moins de 20 s à la pendule : 1"), std::string::npos);
  EXPECT_NE(prompt.user.find("- Priorité 3 : " + report.trainingPriorities[2]), std::string::npos);
  EXPECT_NE(prompt.user.find("- Finale (coup 27 et après) : aucun coup joué"), std::string::npos);

  const std::string figuresOnly = *report.coachSynthesis;
  // Empty or whitespace-only model text keeps the synthesis built from the figures.
  for (const char* unusable : {"", "  \n\t "}) {
    useModelSynthesis(report, unusable);
    EXPECT_EQ(report.coachSynthesis, figuresOnly);
  }
  // Usable text replaces it once surrounding whitespace is trimmed.
  useModelSynthesis(report, "  Tu progresses bien.\n");
  EXPECT_EQ(report.coachSynthesis, "Tu progresses bien.");

  // A runaway answer is cut after its last whole sentence.
  std::string longText;
  for (int i = 0; i < 200; ++i) longText += "Phrase numéro " + std::to_string(i) + ". ";
  // Two hundred short sentences overrun the 1500 code point limit, and the kept text ends on a
  // full stop.
  useModelSynthesis(report, longText);
  ASSERT_TRUE(report.coachSynthesis);
  EXPECT_LE(chess::countCodePoints(*report.coachSynthesis), 1500u);
  EXPECT_TRUE(report.coachSynthesis->ends_with("."));
  // A dangling UTF-8 lead byte becomes the replacement character U+FFFD, three bytes long.
  useModelSynthesis(report, "caf\xC3");
  EXPECT_EQ(report.coachSynthesis, "caf\xEF\xBF\xBD");
}
