/*
 * Checks the JSON reader and writer for CoachRequest. coachRequestFromJson checks every field, and
 * on a bad one returns an error naming that field. toJson writes back only the fields that are
 * set, so both a full request and a fen-only one round-trip unchanged.
 */
#include <gtest/gtest.h>

#include <string>

#include "json/coach_json.h"

namespace pawnforge::records {
namespace {

const Json kValid = Json::parse(R"({
  "fen": "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
  "lastMoveSan": "e4", "bestMoveSan": "Nf3", "pvSan": ["Nf3", "Nc6"], "openingName": "Partie du pion roi",
  "evalCp": 35, "classification": "mistake", "question": "Quel est mon plan ?", "boardText": "Blancs : roi e1.",
  "facts": ["Matériel égal."], "planText": ["Le cavalier g1 va en f3"], "bestMoveText": "Le cavalier g1 va en f3",
  "lastMoveText": "Le pion e2 va en e4", "playerColor": "black",
  "history": [{"role": "player", "text": "Bonjour"}, {"role": "coach", "text": "Salut !"}], "hintLevel": 2
})");

TEST(CoachRequestJson, AFullRequestReadsAndWritesBackTheSame) {
  auto request = coachRequestFromJson(kValid);
  ASSERT_TRUE(request.ok()) << request.error();
  EXPECT_EQ(toJson(*request), kValid);
  auto bare = coachRequestFromJson(Json{{"fen", kValid["fen"]}});
  ASSERT_TRUE(bare.ok());
  EXPECT_EQ(toJson(*bare), (Json{{"fen", kValid["fen"]}}));
}

TEST(CoachRequestJson, EachLimitNamesItsField) {
  const std::string accented(1001, 'a');
  std::string eacute;
  for (int i = 0; i < 1000; ++i) eacute += "é";  // 1000 characters in 2000 bytes: within the limit
  struct Case {
    const char* field;
    Json value;
    bool accepted;
  };
  // The limits read from the cases: question up to 1000 code points, boardText 1200, each fact 300
  // and at most 20 facts, at most 6 plan lines and 6 history entries, bestMoveText 200, history
  // role player or coach with text up to 1500, and hintLevel an integer no higher than 3. An
  // incomplete FEN, a wrong type or an unknown enum value is refused, and unknown fields are
  // ignored.
  const Case cases[] = {
      {"fen", "8/8/8", false},
      {"question", accented, false},
      {"question", eacute, true},
      {"boardText", std::string(1201, 'x'), false},
      {"facts", Json::array({std::string(301, 'x')}), false},
      {"facts", Json(std::vector<std::string>(21, "x")), false},
      {"facts", Json(std::vector<std::string>(20, "x")), true},
      {"planText", Json(std::vector<std::string>(7, "x")), false},
      {"bestMoveText", std::string(201, 'x'), false},
      {"lastMoveText", 12, false},
      {"playerColor", "green", false},
      {"classification", "terrible", false},
      {"evalCp", "35", false},
      {"history", Json(std::vector<Json>(7, Json{{"role", "player"}, {"text", "x"}})), false},
      {"history", Json::array({Json{{"role", "bot"}, {"text", "x"}}}), false},
      {"history", Json::array({Json{{"role", "coach"}, {"text", std::string(1501, 'x')}}}), false},
      {"hintLevel", 4, false},
      {"hintLevel", 1.5, false},
      {"unknownField", "ignored", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Json json = kValid;
    json[c.field] = c.value;
    auto request = coachRequestFromJson(json);
    EXPECT_EQ(request.ok(), c.accepted);
    // The error text is compared only when a refusal was both expected and seen; a case wrongly
    // accepted is already caught by the ok() check above.
    if (!c.accepted && !request.ok()) {
      EXPECT_EQ(request.error(), std::string("champ invalide : ") + c.field);
    }
  }
  // A JSON value that is not an object is reported under the field name requête.
  EXPECT_EQ(coachRequestFromJson(Json::array()).error(), "champ invalide : requête");
}

}  // namespace
}  // namespace pawnforge::records
