// The server's coach against stand-ins of the two chat APIs: the request refused outside its
// limits, an ungrounded answer asked again and then replaced by the facts, empty answers, error
// statuses, a hung model cut by the time limit, and the facts alone without a model.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "model_standin.h"
#include "server/coach/coach_service.h"

namespace pawnforge::server {
namespace {

using testing::ModelAnswer;
using testing::ModelCall;
using testing::ModelStandIn;
using Json = nlohmann::json;

const std::string kStart = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";

// Builds a valid coach request body. `update` overwrites or adds keys, so one case can break one
// field and keep the others valid. For example, passing {"question": 1001 × 'x'} replaces only the
// question, and fen, bestMoveSan and playerColor stay as given here.
std::string question(Json extra = Json::object()) {
  Json body{{"fen", kStart}, {"question", "Quel est mon plan ?"}, {"bestMoveSan", "e4"}, {"playerColor", "white"}};
  body.update(extra);
  return body.dump();
}

// The base URL ends in "/", but the targets checked later are "/api/chat" and "/chat/completions",
// so the service joins paths without doubling the slash. The empty key and the 1500 ms limit are
// what the hung-model case relies on.
ModelConfig configFor(const ModelStandIn& standIn, ModelApi api = ModelApi::Ollama) {
  return ModelConfig{api, standIn.url() + "/", "petit-modele", "", std::chrono::milliseconds(1500)};
}

TEST(CoachService, RequestsOutsideTheLimitsAreRefusedInFrench) {
  struct Case {
    std::string body;
    std::string error;
  };
  // There is one case per kind of refusal. The first body is not JSON at all. The second has a fen
  // too short to read. The third has a question of 1001 characters, so the limit is 1000 or less.
  // The fourth has a history role the service does not accept. The last is a kingless board that
  // parses but is illegal, and its error quotes the FEN back.
  const Case cases[] = {
      {"not json", "JSON invalide"},
      {Json{{"fen", "short"}}.dump(), "champ invalide : fen"},
      {question({{"question", std::string(1001, 'x')}}), "champ invalide : question"},
      {question({{"history", Json::array({{{"role", "bot"}, {"text", "x"}}})}}), "champ invalide : history"},
      {Json{{"fen", "8/8/8/8/8/8/8/8 w - - 0 1"}}.dump(), "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1"},
  };
  for (const auto& c : cases) {
    // No model is configured, so every refusal here comes from checking the request, before any
    // model could be called.
    const auto reply = explainPosition(std::nullopt, c.body);
    EXPECT_EQ(reply.status, 400u) << c.body;
    EXPECT_EQ(reply.body["error"], c.error) << c.body;
  }
}

TEST(CoachService, WithoutAModelTheFactsAnswerAndNameTheBestMove) {
  const auto reply = explainPosition(std::nullopt, question());
  ASSERT_EQ(reply.status, 200u);
  EXPECT_EQ(reply.body["provider"], "server_asus");
  const std::string text = reply.body["explanation"];
  // With no model, the answer is built from facts about the position; for the starting position
  // the first fact is equal material.
  EXPECT_TRUE(text.starts_with("Voici ce qui est sûr dans cette position :\n• Matériel égal.")) << text;
  // Only bestMoveSan "e4" was sent, so the service itself turns it into the sentence about the
  // pawn and appends it after a blank line.
  EXPECT_TRUE(text.ends_with("\n\nStockfish conseille : Le pion e2 avance en e4.")) << text;
  // A caller that sends the move in words adds the advice itself.
  const auto withText = explainPosition(std::nullopt, question({{"bestMoveText", "Le pion e2 avance en e4"}}));
  // The advice line is left out entirely, not rewritten with the caller's words.
  EXPECT_EQ(std::string(withText.body["explanation"]).find("Stockfish conseille"), std::string::npos);
}

TEST(CoachService, AGroundedAnswerPassesThroughBothApis) {
  // Both APIs get the same answer text, so only the wire format of the request and reply differs
  // between the two runs.
  for (ModelApi api : {ModelApi::Ollama, ModelApi::OpenAi}) {
    ModelStandIn standIn([api](const ModelCall&, int) {
      // The surrounding spaces show that the service trims the model's text before using it.
      const std::string text = "  Avance ton pion en e4 pour prendre le centre.  ";
      return ModelAnswer{200, api == ModelApi::Ollama ? testing::ollamaAnswer(text) : testing::openAiAnswer(text)};
    });
    ModelConfig config = configFor(standIn, api);
    // The key is set for both APIs, so the empty authorization checked for Ollama proves the
    // service drops it there.
    config.apiKey = "secret";
    const auto reply = explainPosition(config, question());
    ASSERT_EQ(reply.status, 200u);
    EXPECT_EQ(reply.body["model"], "petit-modele");
    EXPECT_EQ(reply.body["explanation"], "Avance ton pion en e4 pour prendre le centre.\n\nStockfish conseille : Le pion e2 avance en e4.");
    const auto calls = standIn.calls();
    // A single call proves that an answer judged grounded is not asked for a second time.
    ASSERT_EQ(calls.size(), 1u);
    const Json sent = Json::parse(calls[0].body);
    EXPECT_EQ(sent["model"], "petit-modele");
    EXPECT_EQ(sent["messages"][0]["role"], "system");
    if (api == ModelApi::Ollama) {
      EXPECT_EQ(calls[0].target, "/api/chat");
      EXPECT_EQ(sent["stream"], false);
      EXPECT_EQ(calls[0].authorization, "");  // Ollama gets no key
    } else {
      EXPECT_EQ(calls[0].target, "/chat/completions");
      EXPECT_EQ(calls[0].authorization, "Bearer secret");
    }
  }
}

TEST(CoachService, AnUngroundedAnswerIsAskedAgainThenReplacedByTheFacts) {
  // The starting position has no rook on h5, so this answer fails the grounding check on every
  // call.
  ModelStandIn lying([](const ModelCall&, int) { return ModelAnswer{200, testing::ollamaAnswer("Ta tour en h5 gagne.")}; });
  const auto reply = explainPosition(configFor(lying), question());
  ASSERT_EQ(reply.status, 200u);
  EXPECT_TRUE(std::string(reply.body["explanation"]).starts_with("Voici ce qui est sûr dans cette position :"));
  const auto calls = lying.calls();
  // Exactly two calls are made: one retry, then the service falls back to the facts instead of
  // asking a third time.
  ASSERT_EQ(calls.size(), 2u);
  // Index 0 is the system message and index 1 is the user message. The retry appends a note naming
  // the false elements it found, here "tour h5".
  const std::string retried = Json::parse(calls[1].body)["messages"][1]["content"];
  EXPECT_NE(retried.find("(Ta réponse précédente citait des éléments faux : tour h5. Recommence sans eux.)"), std::string::npos);

  // The second argument is the index of the call. An empty first answer is retried like an
  // ungrounded one, and the grounded second answer is the one used.
  ModelStandIn mendsItsWays([](const ModelCall&, int index) {
    return ModelAnswer{200, testing::ollamaAnswer(index == 0 ? "" : "Joue le pion en e4.")};
  });
  EXPECT_EQ(explainPosition(configFor(mendsItsWays), question()).body["explanation"],
            "Joue le pion en e4.\n\nStockfish conseille : Le pion e2 avance en e4.");
}

TEST(CoachService, ModelFailuresAnswerWithTheirStatusInFrench) {
  // A 500 from the model is reported as 502, with the model's own status quoted in the message.
  ModelStandIn broken([](const ModelCall&, int) { return ModelAnswer{500, "{}"}; });
  auto reply = explainPosition(configFor(broken), question());
  EXPECT_EQ(reply.status, 502u);
  EXPECT_EQ(reply.body["error"], "Le modèle du coach a répondu par une erreur (500).");

  ModelStandIn hung([](const ModelCall&, int) { return ModelAnswer{0, ""}; });
  // The stand-in would hold the question for 30 s: only the time limit answers 504.
  reply = explainPosition(configFor(hung), question());
  // The 504 and its message come from the 1500 ms limit set by configFor.
  EXPECT_EQ(reply.status, 504u);
  EXPECT_EQ(reply.body["error"], "Le modèle du coach ne répond pas dans le temps imparti.");

  // Nothing is expected to listen on loopback port 9, so the connection fails outright, which
  // gives 502 with a different message from the error-status case.
  ModelConfig nowhere{ModelApi::OpenAi, "http://127.0.0.1:9", "m", "", std::chrono::milliseconds(1500)};
  reply = explainPosition(nowhere, question());
  EXPECT_EQ(reply.status, 502u);
  EXPECT_EQ(reply.body["error"], "Le modèle du coach est injoignable.");
}

}  // namespace
}  // namespace pawnforge::server

#include "test_support.h"

namespace pawnforge::server {
namespace {

TEST(CoachEndpoint, TheServerAnswersFromItsModelOrFromTheFacts) {
  // A server started without coach flags has no model and answers from facts; its validation
  // matches explainPosition's.
  testing::TestServer bare;
  ASSERT_TRUE(bare.process->started());
  auto facts = testing::postJson(bare.port(), "/api/coach/explain", Json::parse(question()));
  EXPECT_EQ(facts.status, 200);
  EXPECT_TRUE(std::string(Json::parse(facts.body)["explanation"]).starts_with("Voici ce qui est sûr dans cette position :"));
  auto refused = testing::postJson(bare.port(), "/api/coach/explain", Json{{"fen", "x"}});
  EXPECT_EQ(refused.status, 400);
  EXPECT_EQ(Json::parse(refused.body)["error"], "champ invalide : fen");

  ModelStandIn model([](const ModelCall&, int) { return ModelAnswer{200, testing::openAiAnswer("Joue le pion en e4.")}; });
  // The URL passed here has no trailing slash, yet the call still reaches "/chat/completions".
  testing::TestServer withModel({"--coach-url", model.url(), "--coach-api", "openai", "--coach-model", "m"});
  ASSERT_TRUE(withModel.process->started());
  auto answered = testing::postJson(withModel.port(), "/api/coach/explain", Json::parse(question()));
  EXPECT_EQ(answered.status, 200);
  EXPECT_EQ(Json::parse(answered.body)["explanation"], "Joue le pion en e4.\n\nStockfish conseille : Le pion e2 avance en e4.");
  EXPECT_EQ(model.calls().at(0).target, "/chat/completions");
}

}  // namespace
}  // namespace pawnforge::server
