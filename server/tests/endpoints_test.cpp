// Every endpoint's answer against a real server with real Stockfish.
#include <gtest/gtest.h>

#include <sys/socket.h>

#include <cstdio>
#include <memory>

#include "test_support.h"

using namespace pawnforge::server::testing;
using nlohmann::json;

namespace {

// ordered_json keeps keys in insertion order, so comparing the key list checks the field order the
// server writes, not just which fields are present.
std::vector<std::string> keys(const nlohmann::ordered_json& object) {
  std::vector<std::string> out;
  for (const auto& [key, value] : object.items()) out.push_back(key);
  return out;
}

// Exceptions are turned off, so a body that is not JSON gives a discarded value instead of
// throwing. The command-line check tests for that with is_discarded.
nlohmann::ordered_json ordered(const std::string& body) { return nlohmann::ordered_json::parse(body, nullptr, false); }

std::string runCommand(const std::string& command) {
  std::string out;
  // pclose is used as the deleter, so the pipe is closed on every path. If popen fails, the loop
  // never runs and the result is an empty string.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof buffer, pipe.get())) out += buffer;
  return out;
}

}  // namespace

TEST(Endpoints, HealthReportsVersionEnginesAndQueue) {
  TestServer server;
  ASSERT_TRUE(server.process->started());
  auto answer = request(server.port(), "GET", "/api/health");
  ASSERT_EQ(answer.status, 200);
  EXPECT_EQ(answer.header("content-type"), "application/json; charset=utf-8");
  auto body = ordered(answer.body);
  // The expected key order is status, version, engines, queue.
  EXPECT_EQ(keys(body), (std::vector<std::string>{"status", "version", "engines", "queue"}));
  EXPECT_EQ(body["status"], "ok");
  EXPECT_EQ(body["version"], "0.5.1");
  // Two engines is what a server gets when started without --engines; the review test passes 1
  // explicitly.
  EXPECT_EQ(body["engines"], 2);
  EXPECT_EQ(body["queue"], 0);

  auto head = request(server.port(), "HEAD", "/api/health");
  EXPECT_EQ(head.status, 200);
  // HEAD advertises the same Content-Length as the GET body even though it sends no body.
  EXPECT_EQ(head.header("content-length"), std::to_string(answer.body.size()));
  // HEAD then GET on one connection: the HEAD answer carries no body bytes.
  RawConnection connection(server.port());
  connection.send("HEAD /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\nGET /api/health HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
  const std::string both = connection.readUntilClosed(30);
  // A second "HTTP/1.1 200" after the first proves that both pipelined requests were answered on
  // one connection.
  EXPECT_EQ(both.find("HTTP/1.1 200", both.find("HTTP/1.1 200") + 1) != std::string::npos, true) << both;
  // The first and last positions of the JSON start are the same, so the body appears once. This is
  // the GET's body, meaning HEAD wrote no body bytes that would corrupt the stream.
  EXPECT_EQ(both.find("{\"status\""), both.rfind("{\"status\"")) << both;
  // With Connection: close the stream ends right after the GET body, so its last byte is the
  // closing brace.
  EXPECT_TRUE(both.ends_with("}")) << both;
}

TEST(Endpoints, AnalyzeAnswersAnAnalysisResult) {
  TestServer server;
  // movesSan ["e4"] is what the opening lookup uses, giving the B00 code below; depth 8 and
  // multipv 2 keep the run short.
  auto answer = postJson(server.port(), "/api/engine/analyze",
                         {{"fen", kAfterE4}, {"depth", 8}, {"multipv", 2}, {"movesSan", {"e4"}}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto result = ordered(answer.body);
  EXPECT_EQ(keys(result), (std::vector<std::string>{"fen", "turn", "evalCpWhite", "mateWhite", "winPercentWhite",
                                                    "opening", "lines"}));
  EXPECT_EQ(result["fen"], kAfterE4);
  EXPECT_EQ(result["turn"], "black");
  EXPECT_EQ(result["opening"]["eco"], "B00");
  ASSERT_EQ(result["lines"].size(), 2u);
  const auto& best = result["lines"][0];
  EXPECT_EQ(keys(best), (std::vector<std::string>{"multipv", "evalCpWhite", "mateWhite", "bestUci", "bestSan", "pvUci",
                                                  "pvSan"}));
  EXPECT_EQ(best["multipv"], 1);
  // The top-level evaluation is taken from the first (best) line.
  EXPECT_EQ(result["evalCpWhite"], best["evalCpWhite"]);
  EXPECT_GE(result["winPercentWhite"].get<double>(), 0.0);
  EXPECT_LE(result["winPercentWhite"].get<double>(), 100.0);
  // The principal variation is capped at 6 moves even though Stockfish may search deeper.
  EXPECT_LE(best["pvUci"].size(), 6u);
  EXPECT_EQ(best["bestUci"], best["pvUci"][0]);
}

TEST(Endpoints, AnalyzeUsesDefaultsAndNoOpeningWithoutMoves) {
  TestServer server;
  auto answer = postJson(server.port(), "/api/engine/analyze", {{"fen", kMiddlegame}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto result = answer.json();
  EXPECT_EQ(result["lines"].size(), 3u);  // multipv 3 by default
  // No movesSan was sent, so no opening is looked up and the field is JSON null, not absent.
  EXPECT_TRUE(result["opening"].is_null());
  EXPECT_EQ(result["turn"], "white");
}

TEST(Endpoints, BotMoveFromTheBookAndFromTheEngine) {
  TestServer server;
  // Starting position, no moves played and the maia2 engine: the move comes from the opening book,
  // not from a search.
  auto book = postJson(server.port(), "/api/engine/bot-move",
                       {{"fen", kStartFen}, {"movesSan", json::array()},
                        {"bot", {{"engine", "maia2"}, {"elo", 1500}, {"adaptive", false}, {"playstyle", "aggressive"}}}});
  ASSERT_EQ(book.status, 200) << book.body;
  auto move = ordered(book.body);
  EXPECT_EQ(keys(move), (std::vector<std::string>{"uci", "san", "evalCpWhite", "source", "flavorLine"}));
  EXPECT_EQ(move["uci"], "e2e4");
  EXPECT_EQ(move["san"], "e4");
  EXPECT_EQ(move["source"], "opening_book");
  EXPECT_EQ(move["flavorLine"], "Je connais bien cette ouverture.");

  auto engine = postJson(server.port(), "/api/engine/bot-move",
                         {{"fen", kMiddlegame}, {"bot", {{"elo", 2600}, {"playstyle", "grinder"}}}});
  ASSERT_EQ(engine.status, 200) << engine.body;
  auto chosen = engine.json();
  EXPECT_EQ(chosen["source"], "style_engine");
  EXPECT_EQ(chosen["uci"].get<std::string>().size() >= 4, true);
  EXPECT_FALSE(chosen["san"].get<std::string>().empty());
  const std::vector<std::string> grinderLines{"Échangeons les pièces lourdes vers une finale technique !",
                                              "Chaque simplification rapproche le gain.",
                                              "La technique pure en finale fera la différence."};
  EXPECT_NE(std::find(grinderLines.begin(), grinderLines.end(), chosen["flavorLine"]), grinderLines.end());
}

TEST(Endpoints, BotMoveInAFinishedGameIsRefused) {
  TestServer server;
  // A mated position has no legal move, so the request is refused with 422 rather than 200.
  auto answer = postJson(server.port(), "/api/engine/bot-move", {{"fen", kMatedFen}, {"bot", {{"elo", 1200}}}});
  EXPECT_EQ(answer.status, 422);
  EXPECT_EQ(answer.json()["error"], "La partie est déjà terminée.");
}

// The server drives the same core steps as the command line: one engine each, fresh, give the
// same record for the same game.
TEST(Endpoints, GameReviewIsTheCommandLinesReview) {
  // One engine for both the server and the command line keeps the two reviews comparable.
  TestServer server({"--engines", "1"});
  const std::string pgnPath = std::string(PAWNFORGE_SOURCE_DIR) + "/cli/tests/opera_game.pgn";
  auto answer = postJson(server.port(), "/api/engine/game-review", {{"pgn", readFile(pgnPath)}});
  ASSERT_EQ(answer.status, 200) << answer.body;
  auto review = ordered(answer.body);
  EXPECT_EQ(keys(review), (std::vector<std::string>{"headers", "opening", "whiteSummary", "blackSummary", "plies"}));
  // The PGN file holds 33 plies, and every one of them is reviewed.
  EXPECT_EQ(review["plies"].size(), 33u);
  EXPECT_EQ(review["headers"]["white"], "Paul Morphy");

  const auto local = ordered(runCommand(binDir() + "/pawnforge-cli review '" + pgnPath + "' --engines 1"));
  ASSERT_FALSE(local.is_discarded());
  // The server's review must equal the command-line JSON parsed from its stdout.
  EXPECT_EQ(review, local);
}

TEST(Endpoints, GameReviewFailuresAreErrorObjects) {
  TestServer server;
  auto illegal = postJson(server.port(), "/api/engine/game-review",
                          {{"pgn", "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n\n1. e4 *"}});
  EXPECT_EQ(illegal.status, 422);
  EXPECT_TRUE(illegal.json()["error"].get<std::string>().starts_with("Position illégale")) << illegal.body;

  // Moves of which none can be played: nothing to review.
  auto unplayable = postJson(server.port(), "/api/engine/game-review", {{"pgn", "1. e5 *"}});
  EXPECT_EQ(unplayable.status, 422) << unplayable.body;
  EXPECT_EQ(unplayable.json()["error"], "Aucun coup jouable dans ce PGN.");

  // Text with no move is a review of nothing, not a failure.
  auto empty = postJson(server.port(), "/api/engine/game-review", {{"pgn", "*\n"}});
  ASSERT_EQ(empty.status, 200) << empty.body;
  EXPECT_TRUE(empty.json()["plies"].empty());
}

TEST(Endpoints, BodyAfterTheGoAhead) {
  TestServer server;
  RawConnection client(server.port());
  const std::string body = "{\"fen\":\"" + kStartFen + "\",\"depth\":4,\"multipv\":1}";
  // With Expect: 100-continue, the server must send the interim 100 reply before the client sends
  // the body; the body is held back here until that reply arrives.
  client.send("POST /api/engine/analyze HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
              "Expect: 100-continue\r\nConnection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n");
  char first[64] = {};
  // Reads at most 63 bytes, leaving room for the terminating zero, so the check sees only the
  // start of the first reply.
  ASSERT_GT(recv(client.fd(), first, sizeof first - 1, 0), 0);
  EXPECT_TRUE(std::string(first).starts_with("HTTP/1.1 100 Continue")) << first;
  client.send(body);
  const std::string reply = client.readUntilClosed(60);
  EXPECT_NE(reply.find("HTTP/1.1 200 OK"), std::string::npos) << reply;
  EXPECT_NE(reply.find("\"lines\""), std::string::npos) << reply;
}

TEST(Endpoints, UnknownPathsAndWrongMethods) {
  TestServer server;
  struct Case {
    const char* method;
    const char* target;
    int status;
    const char* allow;
  };
  // 404 for unknown paths carries no Allow header. 405 lists the allowed methods: POST for engine
  // routes, GET for health, and "GET, HEAD" for static files.
  for (const Case& c : {Case{"GET", "/api/nothing", 404, ""}, Case{"POST", "/api/engine/unknown", 404, ""},
                        Case{"GET", "/api/engine/analyze", 405, "POST"}, Case{"PUT", "/api/engine/bot-move", 405, "POST"},
                        Case{"POST", "/api/health", 405, "GET"}, Case{"DELETE", "/index.html", 405, "GET, HEAD"}}) {
    // GET is sent with no body, and every other method sends "{}", so a refusal is caused by the
    // method and not by a missing body.
    auto answer = request(server.port(), c.method, c.target, c.method == std::string("GET") ? "" : "{}");
    EXPECT_EQ(answer.status, c.status) << c.method << ' ' << c.target;
    EXPECT_EQ(answer.header("allow"), c.allow) << c.method << ' ' << c.target;
    // Every refusal, whether 404 or 405, still carries a JSON object with an error field.
    EXPECT_TRUE(answer.json().contains("error")) << answer.body;
  }
}
