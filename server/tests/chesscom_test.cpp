// The Chess.com endpoints of a real server whose upstream is the stand-in: the profile and its
// games, names as typed, the upstream's failures in French, the cache and its conditional
// requests, a scan's figures on games whose blunders and clocks are known, and the bounds on
// scans.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <thread>

#include "chesscom_fixtures.h"
#include "chesscom_standin_process.h"
#include "json/chesscom_json.h"
#include "model_standin.h"
#include "server/chesscom/upstream_cache.h"
#include "test_support.h"

namespace pawnforge::server::testing {
namespace {

using Json = nlohmann::json;
namespace fixtures = chesscom;

const Headers kJson{{"Content-Type", "application/json"}};

struct ChessComServer {
  explicit ChessComServer(const ChessComStandIn& upstream, std::vector<std::string> extra = {})
      : server([&] {
          extra.insert(extra.end(), {"--chesscom-api", upstream.url(), "--rooms-store", ""});
          return extra;
        }()) {}
  TestServer server;
  unsigned short port() const { return server.port(); }
  // The name goes into the path as given, so tests pass it already percent-encoded.
  HttpAnswer profile(const std::string& encodedName, const std::string& query = "") const {
    return request(port(), "GET", "/api/chesscom/profile/" + encodedName + query);
  }
  HttpAnswer scan(const Json& body, const std::string& from = "") const {
    return request(port(), "POST", "/api/chesscom/scan", body.dump(), kJson, from);
  }
};

std::vector<std::string> upstreamPaths(const ChessComStandIn& upstream) {
  std::vector<std::string> paths;
  const Json log = upstream.requests();
  for (const auto& r : log["requests"]) paths.push_back(r["path"]);
  return paths;
}

class ChessComTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { upstream = new ChessComStandIn(); }
  static void TearDownTestSuite() {
    delete upstream;
    upstream = nullptr;
  }
  static ChessComStandIn* upstream;
};
ChessComStandIn* ChessComTest::upstream = nullptr;

TEST_F(ChessComTest, AProfileHasThePlayersFieldsAndNewestGamesFirst) {
  ASSERT_FALSE(upstream->url().empty());
  ChessComServer server(*upstream);
  // Eight games: more than the six known ones, so the order is checked across them and the older
  // games too.
  const auto answer = server.profile("LunaVerte", "?limit=8");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json profile = answer.json();
  EXPECT_TRUE(records::chessComProfileFromJson(profile)) << answer.body;
  EXPECT_EQ(profile["username"], "LunaVerte");
  EXPECT_EQ(profile["title"], "FM");
  EXPECT_EQ(profile["country"], "FR");
  EXPECT_EQ(profile["avatar"], "https://images.chesscomfiles.com/uploads/v1/user/4101.lunaverte.200x200o.png");
  EXPECT_EQ(profile["ratings"], (Json{{"bullet", 2105}, {"blitz", 2230}, {"rapid", 2301}}));

  const Json& games = profile["recentGames"];
  ASSERT_EQ(games.size(), 8u);
  // The six known games, newest first, then the month's older ones.
  for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(games[i]["id"], fixtures::kKnownIds[5 - i]) << i;
  // Every endTime is no greater than the one before it, so the ordering holds beyond the six known
  // games.
  for (std::size_t i = 1; i < games.size(); ++i) EXPECT_GE(games[i - 1]["endTime"], games[i]["endTime"]);
  // Seen from her side: the draw, a loss with black, a win.
  EXPECT_TRUE(games[3]["playerWon"].is_null());
  EXPECT_EQ(games[5]["playerColor"], "black");
  EXPECT_EQ(games[5]["playerWon"], false);
  EXPECT_EQ(games[1]["playerWon"], true);
  EXPECT_EQ(games[4]["timeClass"], "bullet");
  EXPECT_NE(std::string(games[0]["pgn"]).find("[%clk"), std::string::npos);
}

TEST_F(ChessComTest, OnlyTheMonthsNeededAreRead) {
  ChessComServer server(*upstream);
  const auto before = upstream->requests()["count"].get<std::size_t>();
  // Ten games fit in November; the default 25 reach back to September.
  ASSERT_EQ(server.profile("LunaVerte", "?limit=10").status, 200);
  auto paths = upstreamPaths(*upstream);
  // The slice after the count taken before holds only this test's upstream requests.
  std::vector<std::string> fetched(paths.begin() + static_cast<long>(before), paths.end());
  EXPECT_EQ(fetched, (std::vector<std::string>{"/pub/player/lunaverte", "/pub/player/lunaverte/stats",
                                               "/pub/player/lunaverte/games/archives",
                                               "/pub/player/lunaverte/games/2026/11"}));
  // No limit: the default 25 games, the oldest of which ends at kSep1 plus ten kDay.
  const auto all = server.profile("LunaVerte").json();
  EXPECT_EQ(all["recentGames"].size(), 25u);
  EXPECT_EQ(all["recentGames"].back()["endTime"], fixtures::detail::kSep1 + 10 * fixtures::detail::kDay);
}

TEST_F(ChessComTest, ABareProfileAndOddMembersStillAnswerTheRecordShapes) {
  ChessComServer server(*upstream);
  const auto answer = server.profile("Pionnier");
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json profile = answer.json();
  EXPECT_TRUE(records::chessComProfileFromJson(profile)) << answer.body;
  EXPECT_FALSE(profile.contains("avatar"));
  EXPECT_FALSE(profile.contains("title"));
  EXPECT_FALSE(profile.contains("country"));
  // A rating written as text and a member that is no record are left out.
  EXPECT_EQ(profile["ratings"], (Json{{"rapid", 1333}}));
  // The game without PGN is dropped, the one whose black side is no record is not hers.
  EXPECT_EQ(profile["recentGames"].size(), 3u);
}

TEST_F(ChessComTest, NamesAreDecodedTrimmedAndEncodedUpstream) {
  ChessComServer server(*upstream);
  // %20%20 and %09 decode to two spaces and a tab around the name, which are trimmed before the
  // upstream is asked.
  const auto trimmed = server.profile("%20%20LunaVerte%09", "?limit=1");
  ASSERT_EQ(trimmed.status, 200) << trimmed.body;
  EXPECT_EQ(trimmed.json()["username"], "LunaVerte");

  const auto spaced = server.profile("a%20b");
  EXPECT_EQ(spaced.status, 404);
  EXPECT_EQ(spaced.json()["error"], "Profil Chess.com \"a b\" introuvable.");
  const auto paths = upstreamPaths(*upstream);
  EXPECT_NE(std::find(paths.begin(), paths.end(), "/pub/player/a%20b"), paths.end());

  // A slash in a name stays inside its path segment.
  EXPECT_EQ(server.profile("x%2F..%2Fy").status, 404);
  const auto after = upstreamPaths(*upstream);
  EXPECT_EQ(after.back(), "/pub/player/x%2F..%2Fy");
}

TEST_F(ChessComTest, RequestsOutsideTheLimitsAreRefusedInFrench) {
  ChessComServer server(*upstream);
  const std::string badName = "Le pseudo Chess.com doit compter de 2 à 40 caractères.";
  const std::string badLimit = "Le nombre de parties doit être un nombre entier de 1 à 50.";
  struct Case {
    std::string name, query, error;
  };
  // Names of 1 character, 1 after trimming, and 41 fall outside 2 to 40; %ZZ is no escape and %01
  // decodes to a control byte. Limits: 0, 51, text and empty.
  const Case profiles[] = {
      {"x", "", badName},
      {"%20x%20", "", badName},
      {std::string(41, 'a'), "", badName},
      {"ab%ZZ", "", "Le pseudo Chess.com contient des caractères invalides."},
      {"ab%01", "", "Le pseudo Chess.com contient des caractères invalides."},
      {"LunaVerte", "?limit=0", badLimit},
      {"LunaVerte", "?limit=51", badLimit},
      {"LunaVerte", "?limit=dix", badLimit},
      {"LunaVerte", "?limit=", badLimit},
  };
  for (const auto& c : profiles) {
    const auto answer = server.profile(c.name, c.query);
    EXPECT_EQ(answer.status, 400) << c.name << c.query;
    EXPECT_EQ(answer.json()["error"], c.error) << c.name << c.query;
  }
  // Scan bodies: no username, a one-character name once trimmed, maxGames 4 and 51, and 7.5, which
  // is no integer; 4 is refused while the other tests scan 5.
  const Json scans[] = {
      Json{{"maxGames", 10}},
      Json{{"username", " x "}},
      Json{{"username", "LunaVerte"}, {"maxGames", 4}},
      Json{{"username", "LunaVerte"}, {"maxGames", 51}},
      Json{{"username", "LunaVerte"}, {"maxGames", 7.5}},
  };
  for (const auto& body : scans) {
    const auto answer = server.scan(body);
    EXPECT_EQ(answer.status, 400) << body;
    EXPECT_TRUE(answer.json()["error"].is_string()) << body;
  }
  // A wrong content type gives 415 and wrong methods 405, apart from the field errors above.
  EXPECT_EQ(request(server.port(), "POST", "/api/chesscom/scan", "{}", {{"Content-Type", "text/plain"}}).status, 415);
  EXPECT_EQ(request(server.port(), "GET", "/api/chesscom/scan").status, 405);
  EXPECT_EQ(request(server.port(), "POST", "/api/chesscom/profile/LunaVerte", "{}", kJson).status, 405);
}

TEST_F(ChessComTest, UpstreamFailuresAnswerInFrench) {
  ChessComServer server(*upstream);
  const auto unknown = server.profile("fantome");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_EQ(unknown.json()["error"], "Profil Chess.com \"fantome\" introuvable.");
  // A scan of an unknown name answers with the same message as the profile.
  EXPECT_EQ(server.scan({{"username", "fantome"}}).json()["error"], "Profil Chess.com \"fantome\" introuvable.");

  // Throttled: the server waits as told a few times, then passes the wait on.
  const auto before = upstream->requests()["count"].get<std::size_t>();
  const auto throttled = server.profile("presse");
  EXPECT_EQ(throttled.status, 429);
  EXPECT_EQ(throttled.json()["error"], "Chess.com reçoit trop de demandes de notre part, réessaie dans une minute.");
  EXPECT_FALSE(throttled.header("retry-after").empty());
  // At least two upstream requests for one profile: the server asked again after the Retry-After
  // wait before passing the 429 on.
  EXPECT_GE(upstream->requests()["count"].get<std::size_t>() - before, 2u);

  // An upstream that has gone.
  ChessComStandIn gone;
  ChessComServer orphan(gone);
  // Stopped after the server has started, so its upstream requests find nothing listening and it
  // answers 502.
  gone.stop();
  const auto down = orphan.profile("LunaVerte");
  EXPECT_EQ(down.status, 502);
  EXPECT_EQ(down.json()["error"], "Chess.com ne répond pas, réessaie dans un instant.");
}

TEST_F(ChessComTest, AnswersAreCachedThenRevalidated) {
  {
    ChessComServer server(*upstream);
    const auto first = server.profile("Pionnier", "?limit=5");
    ASSERT_EQ(first.status, 200);
    const auto sent = upstream->requests()["count"].get<std::size_t>();
    const auto second = server.profile("Pionnier", "?limit=5");
    EXPECT_EQ(second.body, first.body);
    EXPECT_EQ(upstream->requests()["count"].get<std::size_t>(), sent) << "a fresh answer asks nothing upstream";
    const Json last = upstream->requests()["requests"].back();
    EXPECT_TRUE(std::string(last["userAgent"]).starts_with("Pawnforge/")) << last["userAgent"];
    EXPECT_NE(std::string(last["userAgent"]).find("maintainers@pawnforge.org"), std::string::npos);
  }
  // No freshness: every answer is asked again, conditionally, and a 304 reuses the body.
  ChessComServer server(*upstream, {"--chesscom-cache", "0"});
  const auto first = server.profile("Pionnier", "?limit=5");
  const auto sent = upstream->requests()["count"].get<std::size_t>();
  const auto second = server.profile("Pionnier", "?limit=5");
  EXPECT_EQ(second.body, first.body);
  const auto log = upstream->requests()["requests"];
  ASSERT_EQ(log.size(), sent + 4);
  for (std::size_t i = sent; i < log.size(); ++i) {
    EXPECT_EQ(log[i]["status"], 304) << log[i];
    EXPECT_FALSE(std::string(log[i]["ifNoneMatch"]).empty());
    EXPECT_FALSE(std::string(log[i]["ifModifiedSince"]).empty());
  }
}

TEST(UpstreamCache, KeepsTheMostRecentlyUsedWithinItsBound) {
  // The bound is 600 bytes as the cache counts them; the first two stores fit.
  UpstreamCache cache(600);
  const auto now = std::chrono::steady_clock::now();
  cache.store("/a", {std::string(150, 'a'), "\"1\"", "", now});
  cache.store("/b", {std::string(150, 'b'), "\"2\"", "", now});
  ASSERT_TRUE(cache.find("/a"));  // /a used last: /b goes first
  // This third store goes past the bound, and the least recently used entry, /b, is evicted rather
  // than /a.
  cache.store("/c", {std::string(150, 'c'), "\"3\"", "", now});
  EXPECT_TRUE(cache.find("/a"));
  EXPECT_FALSE(cache.find("/b"));
  EXPECT_TRUE(cache.find("/c"));
  EXPECT_LE(cache.bytes(), 600u);
  // Replacing an answer does not count it twice; one larger than the bound is not kept.
  cache.store("/c", {std::string(100, 'c'), "\"4\"", "", now});
  EXPECT_EQ(cache.find("/c")->etag, "\"4\"");
  // 700 bytes exceed the bound alone: the entry is not stored, and /a is not evicted to make room.
  cache.store("/huge", {std::string(700, 'h'), "", "", now});
  EXPECT_FALSE(cache.find("/huge"));
  EXPECT_TRUE(cache.find("/a"));
}

TEST_F(ChessComTest, AScanCountsTheKnownBlundersClocksAndVariants) {
  ChessComServer server(*upstream);
  // Her six newest games: five short standard ones and the Chess960 game.
  const auto answer = server.scan({{"username", "  LunaVerte "}, {"maxGames", 6}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  const Json report = answer.json();
  EXPECT_TRUE(records::scanReportFromJson(report)) << answer.body;
  EXPECT_EQ(report["gamesAnalyzed"], 5);
  EXPECT_EQ(report["skippedVariants"], 1);
  EXPECT_EQ(report["overallWinRatePct"], 50.0);  // two wins, a draw, two losses
  // Both blunders fall in the opening; the time figures count one of them as impulsive and one as
  // made in time trouble.
  EXPECT_EQ(report["phaseBlunders"], (Json{{"opening", 2}, {"middlegame", 0}, {"endgame", 0}}));
  EXPECT_EQ(report["timeManagement"], (Json{{"impulsiveBlunders", 1}, {"timeTroubleBlunders", 1}}));
  EXPECT_EQ(report["trainingPriorities"].size(), 3u);
  EXPECT_FALSE(std::string(report["coachSynthesis"]).empty());

  // criticalBlunders is ordered by eval drop, largest first, as the last check confirms.
  const Json& blunders = report["criticalBlunders"];
  ASSERT_EQ(blunders.size(), 2u) << blunders;
  // The mate allowed is the bigger drop.
  EXPECT_EQ(blunders[0]["playedSan"], "Nf6");
  // moveNumber counts full moves: Nf6 is black's third, matching the fullmove 3 in the FEN before
  // it.
  EXPECT_EQ(blunders[0]["moveNumber"], 3);
  EXPECT_EQ(blunders[0]["playerColor"], "black");
  EXPECT_EQ(blunders[0]["fenBefore"], "r1bqkbnr/pppp1ppp/2n5/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 3 3");
  EXPECT_NE(blunders[0]["bestUci"], "g8f6");
  EXPECT_EQ(blunders[0]["gameLabel"], "Contre Brisetout (blitz)");
  EXPECT_EQ(blunders[1]["playedSan"], "Nxf7");
  EXPECT_EQ(blunders[1]["moveNumber"], 5);
  EXPECT_EQ(blunders[1]["playerColor"], "white");
  EXPECT_GT(blunders[0]["evalDropPawns"].get<double>(), blunders[1]["evalDropPawns"].get<double>());
}

TEST_F(ChessComTest, TheCoachsModelWritesTheSynthesisWhenThereIsOne) {
  ModelStandIn model([](const ModelCall&, int) {
    return ModelAnswer{200, ollamaAnswer("  Tu joues trop vite dans l'ouverture : ralentis sur les coups 3 à 5.  ")};
  });
  ChessComServer server(*upstream, {"--coach-url", model.url(), "--coach-model", "petit-modele"});
  const auto answer = server.scan({{"username", "LunaVerte"}, {"maxGames", 5}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  EXPECT_EQ(answer.json()["coachSynthesis"], "Tu joues trop vite dans l'ouverture : ralentis sur les coups 3 à 5.");
  // One scan makes exactly one model call, carrying the configured model name.
  ASSERT_EQ(model.calls().size(), 1u);
  EXPECT_NE(model.calls()[0].body.find("petit-modele"), std::string::npos);
}

TEST_F(ChessComTest, ScansAreBoundedPerClientAndAClientThatLeavesFreesItsPlace) {
  // A single scan place: the limit is met both by the same client and by a second address.
  ChessComServer server(*upstream, {"--max-scans", "1"});
  // A long scan from 127.0.0.1 on a raw connection.
  std::optional<RawConnection> longScan;
  longScan.emplace(server.port());
  const std::string body = Json{{"username", "Marathonien"}, {"maxGames", 50}}.dump();
  ASSERT_TRUE(longScan->send("POST /api/chesscom/scan HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                            "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
  // The pause lets the server accept the long scan and start it before the next requests are sent.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  const auto again = server.scan({{"username", "LunaVerte"}, {"maxGames", 5}});
  EXPECT_EQ(again.status, 429);
  EXPECT_EQ(again.json()["error"], "Un diagnostic est déjà en cours pour toi : attends qu'il se termine.");
  EXPECT_FALSE(again.header("retry-after").empty());
  const auto other = server.scan({{"username", "LunaVerte"}, {"maxGames", 5}}, "127.0.0.2");
  EXPECT_EQ(other.status, 429);
  EXPECT_EQ(other.json()["error"], "Trop de diagnostics en cours sur le serveur, réessaie dans un instant.");

  // The long scan's client goes: its searches stop and its place is free long before fifty
  // games could have been reviewed.
  longScan.reset();
  HttpAnswer next;
  // Polls up to 100 times, 100 ms apart, about ten seconds, for the place to come back; a 429
  // means not yet.
  for (int i = 0; i < 100; ++i) {
    next = server.scan({{"username", "LunaVerte"}, {"maxGames", 5}}, "127.0.0.2");
    if (next.status != 429) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(next.status, 200) << next.body;
}

TEST_F(ChessComTest, AScanWhoseClientLeftWhileItWaitedFreesItsPlace) {
  // One engine, so the scan below has to wait behind the search from 127.0.0.2.
  ChessComServer server(*upstream, {"--engines", "1"});
  // Another client holds the only engine with a long search.
  std::thread busy([&] {
    postJson(server.port(), "/api/engine/analyze", Json{{"fen", kMiddlegame}, {"depth", 22}, {"multipv", 6}}, {},
             "127.0.0.2");
  });
  // Gives that search time to take the engine first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  {
    // Sends a scan from the default client and closes the connection 500 ms later while that scan
    // still waits.
    RawConnection waiting(server.port());
    const std::string body = Json{{"username", "LunaVerte"}, {"maxGames", 5}}.dump();
    ASSERT_TRUE(waiting.send("POST /api/chesscom/scan HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                             "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  // join returns once the long search has finished and the engine is free again.
  busy.join();
  // The scan that never ran gave its place back: the same client may scan again.
  HttpAnswer next;
  // Up to fifty tries, 100 ms apart: about five seconds for the freed place to show.
  for (int i = 0; i < 50; ++i) {
    next = server.scan({{"username", "LunaVerte"}, {"maxGames", 5}});
    if (next.status != 429) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  EXPECT_EQ(next.status, 200) << next.body;
}

}  // namespace
}  // namespace pawnforge::server::testing
