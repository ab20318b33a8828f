// What a hostile or greedy client tries: positions that crash the engine, foreign Host names and
// cross-site posts, connection floods, hogging the engines, and a stop with work still queued.
// Several clients are played from different loopback addresses (127.0.0.x).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/socket.h>

#include <cerrno>

#include <algorithm>
#include <future>
#include <thread>

#include "chess/rules.h"
#include "test_support.h"

using namespace pawnforge::server::testing;
using nlohmann::json;

namespace {

const std::string kAnalyze = "/api/engine/analyze";

json deepSearch(const std::string& fen) { return {{"fen", fen}, {"depth", 22}, {"multipv", 6}}; }

// Closed by the server already (end of stream or reset), without waiting.
bool closedNow(const RawConnection& connection) {
  char byte;
  const auto received = recv(connection.fd(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
  return received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
}

bool isLegalMove(const std::string& fen, const std::string& uci) {
  auto position = pawnforge::chess::positionFromFen(fen);
  if (!position) return false;
  for (const auto& [from, targets] : pawnforge::chess::legalDestinations(*position))
    for (const auto& to : targets)
      if (uci.starts_with(from + to)) return true;
  return false;
}

}  // namespace

TEST(EngineInput, PositionsThatCrashedTheEngineAreAnalysed) {
  TestServer server({"--engines", "1"});
  // Castling rights without their rook, and an en-passant square no pawn can take: the core
  // drops them, and the engine only ever sees the core's text.
  const std::vector<std::string> fens = {
      "4k3/8/8/8/8/8/8/4K3 w KQkq - 0 1",
      "r3k3/8/8/8/8/8/8/4K3 w K - 0 1",
      "4k3/8/8/8/8/8/R6R/4K3 w KQ - 0 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e6 0 1",
      "4k3/8/8/8/8/8/8/4K3 b - e3 0 1",
  };
  std::vector<pid_t> engine;
  for (const auto& fen : fens) {
    auto answer = postJson(server.port(), kAnalyze, {{"fen", fen}, {"depth", 8}, {"multipv", 2}});
    ASSERT_EQ(answer.status, 200) << fen << ' ' << answer.body;
    const std::string best = answer.json()["lines"][0]["bestUci"];
    EXPECT_TRUE(isLegalMove(fen, best)) << fen << ' ' << best;
    // The same engine answered every time: none crashed and was replaced.
    const auto now = server.process->engineProcesses();
    if (engine.empty()) engine = now;
    EXPECT_EQ(now, engine) << fen;
  }
}

TEST(Origins, ForeignHostNamesAndCrossSitePostsAreRefused) {
  TestServer server({"--allowed-host", "chess.example.org"});
  const std::string port = std::to_string(server.port());
  const json body = {{"fen", kStartFen}, {"depth", 4}};
  // A page whose own name was rebound to 127.0.0.1 sends that name.
  for (const std::string& host : std::vector<std::string>{"attacker.example:" + port, "attacker.example",
                                                          "localhost.attacker.example"}) {
    auto api = request(server.port(), "POST", kAnalyze, body.dump(), {{"Host", host}, {"Content-Type", "application/json"}});
    EXPECT_EQ(api.status, 403) << host;
    EXPECT_EQ(api.json()["error"], "Hôte non autorisé.");
    EXPECT_EQ(request(server.port(), "GET", "/", "", {{"Host", host}}).status, 403) << host;
  }
  for (const std::string& host : std::vector<std::string>{"127.0.0.1:" + port, "localhost:" + port, "LOCALHOST",
                                                          "[::1]:" + port, "chess.example.org", "chess.example.org:443"})
    EXPECT_EQ(request(server.port(), "GET", "/api/health", "", {{"Host", host}}).status, 200) << host;

  // A form or a text/plain body needs no preflight, so it is refused whatever its origin.
  for (const std::string type : {"text/plain", "application/x-www-form-urlencoded", "multipart/form-data", ""}) {
    auto answer = request(server.port(), "POST", kAnalyze, body.dump(), {{"Content-Type", type}});
    EXPECT_EQ(answer.status, 415) << type;
    EXPECT_EQ(answer.json()["error"], "Type de contenu non pris en charge : envoie du JSON (application/json).");
  }
  EXPECT_TRUE(server.process->engineProcesses().empty());
  auto json = request(server.port(), "POST", kAnalyze, body.dump(), {{"Content-Type", "Application/JSON; charset=utf-8"}});
  EXPECT_EQ(json.status, 200) << json.body;
}

TEST(Origins, HtmlCarriesTheSecurityHeaders) {
  TestServer server;
  auto page = request(server.port(), "GET", "/");
  const std::string policy = page.header("content-security-policy");
  EXPECT_NE(policy.find("frame-ancestors 'none'"), std::string::npos) << policy;
  // Only the page's own scripts: no inline script, no other origin.
  const std::string scripts = policy.substr(policy.find("script-src"), policy.find(';', policy.find("script-src")) - policy.find("script-src"));
  EXPECT_EQ(scripts, "script-src 'self' 'unsafe-eval' 'wasm-unsafe-eval'");
  EXPECT_EQ(page.header("referrer-policy"), "no-referrer");
  EXPECT_EQ(page.header("x-frame-options"), "DENY");
}

TEST(Connections, AFloodFromOneAddressLeavesOthersServed) {
  TestServer server({"--client-connections", "8", "--header-timeout", "2"});
  // Headers sent slowly on as many connections as the flooder can open.
  std::vector<std::unique_ptr<RawConnection>> flood;
  for (int i = 0; i < 40; ++i) {
    flood.push_back(std::make_unique<RawConnection>(server.port(), "127.0.0.1"));
    flood.back()->send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n");
  }
  // Past its share, the flooder's connections are closed at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto refused = std::count_if(flood.begin(), flood.end(), [](const auto& c) { return closedNow(*c); });
  EXPECT_EQ(refused, 32);

  auto other = request(server.port(), "GET", "/api/health", "", {}, "127.0.0.2");
  EXPECT_EQ(other.status, 200) << other.failure;
  // The slow connections are cut at the header time limit, and the flooder is served again.
  int cut = 0;
  for (auto& connection : flood) cut += connection->closedByServerWithin(10) ? 1 : 0;
  EXPECT_EQ(cut, 40);
  EXPECT_EQ(request(server.port(), "GET", "/api/health").status, 200);
}

TEST(Connections, AnIdleKeptAliveConnectionIsClosed) {
  TestServer server({"--idle-timeout", "1"});
  RawConnection connection(server.port());
  ASSERT_TRUE(connection.send("GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"));
  EXPECT_TRUE(connection.closedByServerWithin(10));
}

TEST(EngineBudget, AGreedyClientDoesNotStarveAPoliteOne) {
  // Two engines, one per client at most; a queue small enough that the greedy client alone
  // would fill it.
  TestServer server({"--engines", "2", "--queue", "2"});
  std::vector<std::future<HttpAnswer>> greedy;
  for (int i = 0; i < 6; ++i)
    greedy.push_back(std::async(std::launch::async, [&] {
      return postJson(server.port(), kAnalyze, deepSearch(kMiddlegame), {}, "127.0.0.2");
    }));
  ASSERT_FALSE(server.process->waitForEngines(1).empty());
  for (int i = 0; i < 4; ++i) {
    auto polite = postJson(server.port(), kAnalyze, {{"fen", kAfterE4}, {"depth", 10}, {"multipv", 3}}, {}, "127.0.0.3");
    EXPECT_EQ(polite.status, 200) << polite.body;
  }
  int served = 0;
  for (auto& future : greedy) {
    auto answer = future.get();
    if (answer.status == 200) {
      ++served;
    } else {
      // Told to wait for its own work rather than taking more.
      EXPECT_EQ(answer.status, 429) << answer.body;
      EXPECT_EQ(answer.json()["error"], "Trop d'analyses en cours pour toi, réessaie dans un instant.");
      EXPECT_FALSE(answer.header("retry-after").empty());
    }
  }
  EXPECT_GE(served, 1);
}

TEST(EngineBudget, ASearchWhoseClientLeftIsStopped) {
  TestServer server({"--engines", "1"});
  {
    RawConnection leaving(server.port(), "127.0.0.2");
    const std::string body = deepSearch(kMiddlegame).dump();
    leaving.send("POST /api/engine/analyze HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                 "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body);
    ASSERT_FALSE(server.process->waitForEngines(1).empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  // The only engine is free long before the deep search (up to 8 s) would have ended.
  const auto start = std::chrono::steady_clock::now();
  auto next = postJson(server.port(), kAnalyze, {{"fen", kStartFen}, {"depth", 4}}, {}, "127.0.0.3");
  EXPECT_EQ(next.status, 200) << next.body;
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
}

TEST(Lifecycle, AStopWithAFullQueueAnswersEveryRequest) {
  TestServer server({"--engines", "1", "--queue", "16", "--stop-grace", "1"});
  std::vector<std::future<HttpAnswer>> answers;
  for (int i = 0; i < 8; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      return postJson(server.port(), kAnalyze, deepSearch(kMiddlegame), {}, "127.0.0." + std::to_string(2 + i));
    }));
  ASSERT_FALSE(server.process->waitForEngines(1).empty());
  for (int i = 0; i < 200 && request(server.port(), "GET", "/api/health").json().value("queue", 0) < 7; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ASSERT_EQ(kill(server.process->pid(), SIGTERM), 0);
  for (auto& future : answers) {
    auto answer = future.get();
    ASSERT_TRUE(answer.status == 200 || answer.status == 503) << answer.status << ' ' << answer.failure;
    if (answer.status == 503) {
      EXPECT_EQ(answer.json()["error"], "Le serveur s'arrête, réessaie dans un instant.");
      EXPECT_FALSE(answer.header("retry-after").empty());
    }
  }
  EXPECT_EQ(server.process->stop(), 0);
}
