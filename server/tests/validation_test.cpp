// Requests the engine endpoints refuse before any work, with the French message the client shows.
#include <gtest/gtest.h>

#include "test_support.h"

using namespace pawnforge::server::testing;

namespace {

// name labels failures in the report. error is the exact "error" string the JSON answer must
// carry.
struct Case {
  std::string name;
  std::string path;
  std::string body;
  int status;
  std::string error;
};

const std::string kAnalyze = "/api/engine/analyze";
const std::string kBot = "/api/engine/bot-move";
const std::string kReview = "/api/engine/game-review";

// fields must begin with a comma. For example, analyze(",\"depth\":3") gives
// {"fen":"<start>","depth":3}.
std::string analyze(const std::string& fields) { return "{\"fen\":\"" + kStartFen + "\"" + fields + "}"; }
// extra goes between the FEN and the bot object and must begin with a comma. botFields fill the
// bot braces, so bot("\"elo\":399") gives {"fen":"<start>","bot":{"elo":399}}.
std::string bot(const std::string& botFields, const std::string& extra = "") {
  return "{\"fen\":\"" + kStartFen + "\"" + extra + ",\"bot\":{" + botFields + "}}";
}

std::vector<Case> cases() {
  // 50001 ASCII characters is one past the longest PGN allowed.
  const std::string longPgn(50001, 'a');
  // A body that does not parse, including an empty one, gets the JSON message, and a body that is
  // no object names "requête". A field of the wrong type, a fraction, or an integer too big to
  // hold gets the bare "champ invalide" message. An integer out of range adds its range. FEN
  // failures echo the FEN given.
  return {
      {"not json", kAnalyze, "{\"fen\":", 400, "Corps JSON invalide."},
      {"empty body", kAnalyze, "", 400, "Corps JSON invalide."},
      {"array", kAnalyze, "[1,2]", 400, "champ invalide : requête"},
      {"fen missing", kAnalyze, "{\"depth\":10}", 400, "champ invalide : fen"},
      {"fen number", kAnalyze, "{\"fen\":12345678901}", 400, "champ invalide : fen"},
      {"fen short", kAnalyze, "{\"fen\":\"8/8 w\"}", 400, "FEN invalide : 8/8 w"},
      {"fen unreadable", kAnalyze, "{\"fen\":\"this is no position\"}", 400, "FEN invalide : this is no position"},
      {"fen illegal", kAnalyze, "{\"fen\":\"8/8/8/8/8/8/8/8 w - - 0 1\"}", 400, "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1"},
      {"depth low", kAnalyze, analyze(",\"depth\":3"), 400, "champ invalide : depth (4 à 22)"},
      {"depth high", kAnalyze, analyze(",\"depth\":23"), 400, "champ invalide : depth (4 à 22)"},
      {"depth text", kAnalyze, analyze(",\"depth\":\"13\""), 400, "champ invalide : depth"},
      {"depth fraction", kAnalyze, analyze(",\"depth\":12.5"), 400, "champ invalide : depth"},
      {"depth huge", kAnalyze, analyze(",\"depth\":99999999999"), 400, "champ invalide : depth"},
      {"multipv zero", kAnalyze, analyze(",\"multipv\":0"), 400, "champ invalide : multipv (1 à 6)"},
      {"multipv seven", kAnalyze, analyze(",\"multipv\":7"), 400, "champ invalide : multipv (1 à 6)"},
      {"moves not a list", kAnalyze, analyze(",\"movesSan\":\"e4\""), 400, "champ invalide : movesSan"},
      {"moves not texts", kAnalyze, analyze(",\"movesSan\":[1]"), 400, "champ invalide : movesSan"},
      {"bot missing", kBot, "{\"fen\":\"" + kStartFen + "\"}", 400, "champ invalide : bot"},
      {"bot not object", kBot, "{\"fen\":\"" + kStartFen + "\",\"bot\":3}", 400, "champ invalide : bot"},
      {"elo missing", kBot, bot("\"playstyle\":\"aggressive\""), 400, "champ invalide : elo"},
      {"elo low", kBot, bot("\"elo\":399"), 400, "champ invalide : elo (400 à 3200)"},
      {"elo high", kBot, bot("\"elo\":3201"), 400, "champ invalide : elo (400 à 3200)"},
      {"style unknown", kBot, bot("\"elo\":1500,\"playstyle\":\"berserk\""), 400, "champ invalide : playstyle"},
      {"engine unknown", kBot, bot("\"elo\":1500,\"engine\":\"gnuchess\""), 400, "champ invalide : engine"},
      {"adaptive text", kBot, bot("\"elo\":1500,\"adaptive\":\"yes\""), 400, "champ invalide : adaptive"},
      {"bot fen illegal", kBot, "{\"fen\":\"8/8/8/8/8/8/8/8 w - - 0 1\",\"bot\":{\"elo\":1500}}", 400,
       "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1"},
      {"pgn missing", kReview, "{}", 400, "champ invalide : pgn"},
      {"pgn number", kReview, "{\"pgn\":12}", 400, "champ invalide : pgn"},
      {"pgn short", kReview, "{\"pgn\":\"1\"}", 400, "champ invalide : pgn (2 à 50000 caractères)"},
      {"pgn long", kReview, "{\"pgn\":\"" + longPgn + "\"}", 400, "champ invalide : pgn (2 à 50000 caractères)"},
  };
}

}  // namespace

TEST(Validation, EachFaultIsRefusedWithItsMessage) {
  TestServer server;
  ASSERT_TRUE(server.process->started());
  for (const auto& c : cases()) {
    // Every case is posted with a JSON content type, so only the body decides the refusal.
    auto answer = request(server.port(), "POST", c.path, c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(answer.status, c.status) << c.name << ": " << answer.body;
    auto body = answer.json();
    // ASSERT ends the test at the first answer whose body is not a JSON object, since reading
    // "error" would then be meaningless.
    ASSERT_TRUE(body.is_object()) << c.name << ": " << answer.body;
    EXPECT_EQ(body.value("error", ""), c.error) << c.name;
  }
  // Nothing was queued for any of them.
  EXPECT_EQ(server.process->engineProcesses().size(), 0u);
}

TEST(Validation, LimitsAreInclusiveAndCountCharacters) {
  TestServer server;
  // Depth 4 is the lowest allowed, so each answer is a valid analysis that keeps the bounds 1 and
  // 6 of multipv.
  for (int multipv : {1, 6}) {
    auto answer = postJson(server.port(), kAnalyze, {{"fen", kStartFen}, {"depth", 4}, {"multipv", multipv}});
    EXPECT_EQ(answer.status, 200) << answer.body;
  }
  // Two bytes per "é": 50000 characters pass, 50001 do not, whatever the byte count.
  auto pgnOf = [](std::size_t characters) {
    std::string pgn = "[Event \"";
    for (std::size_t i = 0; i < characters - 12; ++i) pgn += "é";
    return pgn + "\"] *";
  };
  auto atLimit = postJson(server.port(), kReview, {{"pgn", pgnOf(50000)}});
  // Only the first 200 bytes of a failing body are printed, since the PGN it may echo is huge.
  EXPECT_EQ(atLimit.status, 200) << atLimit.body.substr(0, 200);
  auto over = postJson(server.port(), kReview, {{"pgn", pgnOf(50001)}});
  EXPECT_EQ(over.status, 400) << over.body.substr(0, 200);
}
