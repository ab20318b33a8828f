// The limits that keep the server up: CORS, body size, slow clients, rate limit, the engine
// queue, lost engines, a burst of clients and a clean stop.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <future>
#include <thread>

#include "test_support.h"

using namespace pawnforge::server::testing;
using nlohmann::json;

namespace {

const std::string kAnalyze = "/api/engine/analyze";

// Waits (bounded) until the server runs at least `count` engines; their ids.
}  // namespace

// Each allowed origin, here two fixed pages and the server's own address, is echoed back exactly
// instead of a wildcard. Vary: Origin keeps caches from serving one origin's answer to another.
TEST(Cors, PreflightsForTheKnownPagesOnly) {
  TestServer server;
  ASSERT_TRUE(server.process->started());
  const std::string own = "http://127.0.0.1:" + std::to_string(server.port());
  for (const std::string& origin : std::vector<std::string>{"pawnforge://localhost", "http://127.0.0.1:4101", own}) {
    auto answer = request(server.port(), "OPTIONS", kAnalyze, "",
                          {{"Origin", origin}, {"Access-Control-Request-Method", "POST"},
                           {"Access-Control-Request-Headers", "content-type,x-pf-client,x-pf-version"}});
    EXPECT_EQ(answer.status, 204) << origin;
    EXPECT_EQ(answer.header("access-control-allow-origin"), origin);
    EXPECT_EQ(answer.header("access-control-allow-methods"), "GET, POST, OPTIONS");
    // The lower-case list that was requested comes back in the server's canonical spelling.
    EXPECT_EQ(answer.header("access-control-allow-headers"), "Content-Type, X-PF-Client, X-PF-Version");
    EXPECT_EQ(answer.header("vary"), "Origin");
  }
  // An unknown origin gets 403 and no allow-origin header, so a browser blocks the real request.
  auto stranger = request(server.port(), "OPTIONS", kAnalyze, "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(stranger.status, 403);
  EXPECT_EQ(stranger.header("access-control-allow-origin"), "");

  // Ordinary answers carry the origin for allowed pages, errors included.
  auto health = request(server.port(), "GET", "/api/health", "", {{"Origin", "pawnforge://localhost"}});
  EXPECT_EQ(health.header("access-control-allow-origin"), "pawnforge://localhost");
  // The body "{" is malformed JSON, giving 400; the check is that error answers still carry the
  // allow-origin header, so an allowed page can read the error.
  auto refused = request(server.port(), "POST", kAnalyze, "{",
                         {{"Origin", "http://127.0.0.1:4101"}, {"Content-Type", "application/json"}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(refused.header("access-control-allow-origin"), "http://127.0.0.1:4101");
  auto foreign = request(server.port(), "GET", "/api/health", "", {{"Origin", "https://evil.example"}});
  EXPECT_EQ(foreign.header("access-control-allow-origin"), "");
}

TEST(Limits, OversizedBodiesAreRefusedWith413) {
  TestServer server;
  {
    // Announced too large: refused without reading the body.
    RawConnection client(server.port());
    ASSERT_TRUE(client.connected());
    // 10 000 000 bytes are announced but only about 64 KiB are sent; readUntilClosed() collects
    // whatever arrives until the server closes.
    client.send("POST /api/engine/game-review HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                "Content-Length: 10000000\r\n\r\n{\"pgn\":\"" + std::string(65536, 'a'));
    const std::string reply = client.readUntilClosed(30);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply.substr(0, 80);
    EXPECT_NE(reply.find("Requête trop volumineuse."), std::string::npos);
  }
  {
    // Chunked, growing past the limit.
    RawConnection client(server.port());
    // With chunked transfer and no Content-Length, the limit can only be enforced while the body
    // is being read.
    client.send("POST /api/engine/game-review HTTP/1.1\r\nHost: 127.0.0.1\r\nTransfer-Encoding: chunked\r\n\r\n");
    const std::string chunk(16384, 'a');
    // Chunk size 4000 in hex is 16384, matching `chunk`; up to 20 chunks make 320 KiB, and the
    // loop stops early once send() fails because the server has closed.
    for (int i = 0; i < 20 && client.send("4000\r\n" + chunk + "\r\n"); ++i) {
    }
    const std::string reply = client.readUntilClosed(30);
    EXPECT_TRUE(reply.starts_with("HTTP/1.1 413")) << reply.substr(0, 80);
  }
  // The server goes on serving.
  EXPECT_EQ(request(server.port(), "GET", "/api/health").status, 200);
}

TEST(Limits, SlowClientsAreCutOff) {
  TestServer server({"--request-timeout", "1"});
  // Headers dripped one byte at a time, and a body that never completes: both connections are
  // closed by the server long before the client would have finished.
  RawConnection headers(server.port());
  RawConnection body(server.port());
  ASSERT_TRUE(headers.connected() && body.connected());
  // Content-Length is 500 but only 7 body bytes are ever sent.
  body.send("POST /api/engine/analyze HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 500\r\n\r\n{\"fen\":");
  const std::string request = "GET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nX-Padding: " + std::string(200, 'a');
  bool cut = false;
  // The request is 254 bytes with no blank line to end the headers; at 50 ms a byte, dripping it
  // would take about 12.7 s, far past the 1 s limit.
  for (char c : request) {
    if (!headers.send(std::string(1, c)) || headers.closedByServerWithin(0)) {
      cut = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(cut || headers.closedByServerWithin(30));
  EXPECT_TRUE(body.closedByServerWithin(30));
  // The local string named `request` hides the helper, hence the qualified name.
  EXPECT_EQ(pawnforge::server::testing::request(server.port(), "GET", "/api/health").status, 200);
}

TEST(Limits, RateLimitPerClientAddress) {
  TestServer server({"--rate-limit", "3"});
  auto health = [&](const Headers& headers, const std::string& from) {
    return request(server.port(), "GET", "/api/health", "", headers, from);
  };
  // The identification header the client writes is no key: changing it changes nothing.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(health({{"X-PF-Client", "client" + std::to_string(i)}}, "127.0.0.1").status, 200);
  auto limited = health({{"X-PF-Client", "another"}}, "127.0.0.1");
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.json()["error"], "Trop de requêtes, réessaie dans un instant.");
  // With --rate-limit 3 and one admission regained per 60/3 s, as in RateLimiter's own test, the
  // wait is 20 s.
  EXPECT_EQ(limited.header("retry-after"), "20");  // one request comes back every 20 s
  // Another address is another client; a forwarded address counts only behind a trusted proxy.
  EXPECT_EQ(health({}, "127.0.0.2").status, 200);
  // X-Forwarded-For from a peer that is not a trusted proxy is ignored, so this request still
  // counts against 127.0.0.1.
  EXPECT_EQ(health({{"X-Forwarded-For", "203.0.113.9"}}, "127.0.0.1").status, 429);
  // The web mirror's files are not counted.
  EXPECT_EQ(request(server.port(), "GET", "/").status, 200);
}

TEST(Limits, BehindATrustedProxyTheForwardedAddressIsTheClient) {
  TestServer server({"--rate-limit", "2", "--trusted-proxy", "127.0.0.3"});
  auto via = [&](const std::string& forwarded) {
    return request(server.port(), "GET", "/api/health", "", {{"X-Forwarded-For", forwarded}}, "127.0.0.3").status;
  };
  EXPECT_EQ(via("198.51.100.7"), 200);
  EXPECT_EQ(via("198.51.100.7"), 200);
  EXPECT_EQ(via("198.51.100.7"), 429);
  // The proxy adds the address it saw last; what the client wrote before it is not believed.
  EXPECT_EQ(via("198.51.100.7, 198.51.100.8"), 200);
  EXPECT_EQ(via("198.51.100.8, 198.51.100.7"), 429);
}

TEST(Limits, FullEngineQueueAnswers503) {
  // Queue 0 means nothing may wait: a request that finds the only engine busy is refused at once.
  TestServer server({"--engines", "1", "--queue", "0"});
  auto busy = std::async(std::launch::async, [&] {
    return postJson(server.port(), kAnalyze, {{"fen", kMiddlegame}, {"depth", 18}, {"multipv", 6}});
  });
  // Waiting for an engine process makes sure the busy search holds the engine before the second
  // request arrives.
  ASSERT_FALSE(server.process->waitForEngines(1).empty());
  auto refused = postJson(server.port(), kAnalyze, {{"fen", kStartFen}, {"depth", 4}});
  EXPECT_EQ(refused.status, 503);
  EXPECT_EQ(refused.json()["error"], "Trop de demandes d'analyse en attente, réessaie dans un instant.");
  EXPECT_GE(std::stoi(refused.header("retry-after")), 1);
  EXPECT_EQ(busy.get().status, 200);
  // Once the busy search has ended the engine is free again, so the same request now succeeds.
  EXPECT_EQ(postJson(server.port(), kAnalyze, {{"fen", kStartFen}, {"depth", 4}}).status, 200);
}

TEST(Engines, AKilledEngineIsReplacedWithoutFailingRequests) {
  TestServer server;
  auto victim = std::async(std::launch::async, [&] {
    return postJson(server.port(), kAnalyze, {{"fen", kMiddlegame}, {"depth", 16}, {"multipv", 3}});
  });
  auto engines = server.process->waitForEngines(1);
  ASSERT_FALSE(engines.empty());
  const pid_t killed = engines.front();
  // SIGKILL ends the engine in the middle of the victim's search.
  ASSERT_EQ(kill(killed, SIGKILL), 0);

  // Other requests meanwhile, and the one whose engine died: all answered with a result.
  std::vector<std::future<HttpAnswer>> others;
  for (int i = 0; i < 4; ++i)
    others.push_back(std::async(std::launch::async, [&] {
      return postJson(server.port(), kAnalyze, {{"fen", kAfterE4}, {"depth", 6}, {"multipv", 1}});
    }));
  for (auto& other : others) EXPECT_EQ(other.get().status, 200);
  auto answer = victim.get();
  EXPECT_EQ(answer.status, 200) << answer.body;
  // The victim still gets all 3 lines it asked for, so its search was completed in full after the
  // kill.
  EXPECT_EQ(answer.json()["lines"].size(), 3u);

  auto now = server.process->engineProcesses();
  EXPECT_EQ(std::find(now.begin(), now.end(), killed), now.end());
  EXPECT_FALSE(now.empty());
  // With no --engines flag given, health still reports 2 engines after the replacement.
  EXPECT_EQ(request(server.port(), "GET", "/api/health").json()["engines"], 2);
}

TEST(Engines, AHungEngineIsKilledAndReplaced) {
  // An engine that stops answering (frozen here) is given up after the engine time limit.
  TestServer server({"--engine-timeout", "1500"});
  auto answer = std::async(std::launch::async, [&] {
    return postJson(server.port(), kAnalyze, {{"fen", kMiddlegame}, {"depth", 10}, {"multipv", 2}});
  });
  auto engines = server.process->waitForEngines(1);
  ASSERT_FALSE(engines.empty());
  const pid_t frozen = engines.front();
  // SIGSTOP freezes the engine without ending it, so only the server's engine time limit can
  // notice.
  ASSERT_EQ(kill(frozen, SIGSTOP), 0);
  auto result = answer.get();
  EXPECT_EQ(result.status, 200) << result.body;
  auto now = server.process->engineProcesses();
  EXPECT_EQ(std::find(now.begin(), now.end(), frozen), now.end());
  // SIGKILL also ends a stopped process, so the frozen engine is never left behind.
  kill(frozen, SIGKILL);  // in case it was not
}

TEST(Engines, HundredConcurrentRequestsAreAllAnswered) {
  TestServer server({"--queue", "8", "--rate-limit", "20"});
  std::vector<std::future<HttpAnswer>> answers;
  for (int i = 0; i < 100; ++i)
    answers.push_back(std::async(std::launch::async, [&, i] {
      const std::string client = "127.0.0." + std::to_string(2 + i % 4);
      // Every tenth request, 10 of the 100, is a health check rather than an analysis.
      if (i % 10 == 0) return request(server.port(), "GET", "/api/health", "", {}, client);
      return postJson(server.port(), kAnalyze, {{"fen", i % 2 ? kStartFen : kAfterE4}, {"depth", 5}, {"multipv", 1}},
                      {}, client);
    }));
  std::map<int, int> byStatus;
  for (auto& future : answers) {
    auto answer = future.get();
    ++byStatus[answer.status];
    EXPECT_TRUE(answer.status == 200 || answer.status == 429 || answer.status == 503)
        << answer.status << ' ' << answer.failure << ' ' << answer.body;
    // json() parses without exceptions, so a body that is not JSON, including the empty body of
    // status 0, fails the is_object check.
    auto body = answer.json();
    EXPECT_TRUE(body.is_object()) << answer.body;
    if (answer.status == 200) {
      EXPECT_TRUE(body.contains("status") || body.contains("lines"));
    } else {
      EXPECT_TRUE(body.contains("error"));
    }
  }
  EXPECT_GT(byStatus[200], 0);
  EXPECT_GT(byStatus[429], 0);  // 4 clients, 20 each, 100 requests
  EXPECT_EQ(request(server.port(), "GET", "/api/health").status, 200);
}

TEST(Lifecycle, AnswersRequestsInFlightBeforeStopping) {
  TestServer server;
  auto inFlight = std::async(std::launch::async, [&] {
    return postJson(server.port(), kAnalyze, {{"fen", kMiddlegame}, {"depth", 14}, {"multipv", 2}});
  });
  // Waiting for an engine makes the SIGTERM arrive while the search is running.
  ASSERT_FALSE(server.process->waitForEngines(1).empty());
  ASSERT_EQ(kill(server.process->pid(), SIGTERM), 0);
  auto answer = inFlight.get();
  EXPECT_EQ(answer.status, 200) << answer.failure << answer.body;
  // Connection: close tells the client the server will not reuse the connection while it stops.
  EXPECT_EQ(answer.header("connection"), "close");
  EXPECT_EQ(server.process->stop(), 0);
}

TEST(Lifecycle, StopsCleanlyOnSigterm) {
  TestServer server;
  // A first analysis makes the server start its engines, so there are processes to check
  // afterwards.
  ASSERT_EQ(postJson(server.port(), kAnalyze, {{"fen", kStartFen}, {"depth", 4}}).status, 200);
  const auto engines = server.process->engineProcesses();
  ASSERT_FALSE(engines.empty());
  EXPECT_EQ(server.process->stop(), 0);
  // Its engines went with it.
  for (pid_t engine : engines) EXPECT_NE(kill(engine, 0), 0);
}
