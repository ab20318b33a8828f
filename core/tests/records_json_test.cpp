/*
 * Checks the JSON records for analysis, bot requests and review plans. Writers are compared as
 * exact dump text, so field names and their order are fixed. Readers are checked by round trip,
 * and each refusal must name its first faulty field in French.
 */
#include <gtest/gtest.h>

#include "chess/fen.h"
#include "json/records_json.h"

using namespace pawnforge;
using records::Json;

TEST(RecordsJson, FieldNamesAndOrder) {
  analysis::AnalysisRequest request{chess::kStartingFen, 8, 1, std::vector<std::string>{"e4"}};
  // With a mate in 2, the written line carries 9980 as its centipawn value. The expected win
  // percentage is computed by the same winPercent, so this test fixes the field's place but not
  // its number.
  auto lines = analysis::parseUciInfoLines(chess::kStartingFen, {"info depth 8 score mate 2 pv e2e4 e7e5"});
  ASSERT_TRUE(lines);
  Json result = records::toJson(analysis::assembleAnalysis(request, *lines));
  EXPECT_EQ(result.dump(),
            R"({"fen":"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1","turn":"white","evalCpWhite":9980,)"
            R"("mateWhite":2,"winPercentWhite":)" +
                Json(analysis::winPercent(9980)).dump() +
                R"(,"opening":{"eco":"B00","name":"Ouverture du Pion Roi"},"lines":[{"multipv":1,"evalCpWhite":9980,)"
                R"("mateWhite":2,"bestUci":"e2e4","bestSan":"e4","pvUci":["e2e4","e7e5"],"pvSan":["e4","e5"]}]})");

  analysis::ReviewHeaders headers;
  headers.result = "1-0";
  // Headers left unset fall back to default names, and absent optional fields are left out, so
  // only result joins them.
  EXPECT_EQ(records::toJson(headers).dump(), R"({"white":"Blancs","black":"Noirs","result":"1-0"})");
}

TEST(RecordsJson, ReadersRoundTripAndNameTheFaultyField) {
  auto lines = analysis::parseUciInfoLines(chess::kStartingFen, {"info depth 8 multipv 2 score cp -12 pv d2d4"});
  // multipv 2 and -12 survive the round trip, and the UCI line d2d4 comes back with its SAN "d4".
  auto back = records::lineAnalysisFromJson(records::toJson(*lines));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->lines[0].multipv, 2);
  EXPECT_EQ(back->lines[0].evalCpWhite, -12);
  EXPECT_EQ(back->lines[0].pvSan, std::vector<std::string>{"d4"});

  struct Case {
    const char* json;
    const char* error;
  };
  // Each case fails on its first bad field: not an object, an unknown colour, missing lines, a
  // string in place of a number, or a number out of range.
  const Case cases[] = {
      {R"([])", "champ invalide : analyse"},
      {R"({"turn":"blue","lines":[]})", "champ invalide : turn"},
      {R"({"turn":"white"})", "champ invalide : lines"},
      {R"({"turn":"white","lines":[{"multipv":"1"}]})", "champ invalide : multipv"},
      {R"({"turn":"white","lines":[{"multipv":1,"evalCpWhite":99999999999}]})", "champ invalide : evalCpWhite"},
  };
  for (const auto& c : cases) {
    auto parsed = records::lineAnalysisFromJson(Json::parse(c.json));
    ASSERT_FALSE(parsed) << c.json;
    EXPECT_EQ(parsed.error(), c.error) << c.json;
  }

  // A request without movesSan reads as an empty list; an elo given as a string is refused.
  auto request = records::botMoveRequestFromJson(
      Json::parse(R"({"fen":"8/8/8/8/8/8/8/8 w - - 0 1","bot":{"engine":"maia2","elo":1500,"playstyle":"tricky"}})"));
  ASSERT_TRUE(request);
  EXPECT_EQ(request->bot.elo, 1500);
  EXPECT_TRUE(request->movesSan.empty());
  EXPECT_FALSE(records::botMoveRequestFromJson(Json::parse(R"({"fen":"x","bot":{"elo":"high"}})")));

  // A plan from planReview must read back with the same FENs and the same opening.
  auto plan = analysis::planReview("1. e4 e5 *");
  auto planBack = records::reviewPlanFromJson(records::toJson(*plan));
  ASSERT_TRUE(planBack) << planBack.error();
  EXPECT_EQ(planBack->fens, plan->fens);
  EXPECT_EQ(planBack->opening->eco, "C20");
}
