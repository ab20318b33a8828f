// The readers of the server's answers: a record the core wrote reads back to the same JSON, and a
// record the page could not use is refused naming the member at fault.
#include <gtest/gtest.h>

#include "analysis/review.h"
#include "chess/fen.h"
#include "json/chesscom_json.h"
#include "json/library_json.h"
#include "json/records_json.h"
#include "library/chesscom_games.h"

using namespace pawnforge;
using records::Json;

namespace {

// One malformed record: a label for the failure message, the record itself, and the exact refusal
// text the reader must give.
struct Fault {
  const char* name;
  Json json;
  const char* error;
};

// Takes the record by value, so each fault starts from an untouched copy. Assigning through the
// pointer replaces the member or creates it.
Json with(Json json, const Json::json_pointer& at, Json value) {
  json[at] = std::move(value);
  return json;
}

// Erases the pointer's last token from its parent and leaves the rest of the record as it was.
Json without(Json json, const Json::json_pointer& at) {
  json[at.parent_pointer()].erase(at.back());
  return json;
}

// Builds a review of a short mating game with one made-up engine line per position, so the record
// covers every ply without running an engine.
analysis::GameReview sampleReview() {
  auto plan = analysis::planReview("[White \"Ana\"]\n1. e4 e5 2. Qh5 Nc6 3. Bc4 Nf6 4. Qxf7# 1-0");
  std::vector<analysis::LineAnalysis> answers;
  for (std::size_t i = 0; i < plan->fens.size(); ++i) {
    analysis::LineAnalysis answer;
    // Turns alternate starting with White, and the evaluation steps by 15 from -20 (-20, -5, 10,
    // …), so each position carries a different value.
    answer.turn = i % 2 == 0 ? chess::Color::White : chess::Color::Black;
    answer.lines.push_back({1, static_cast<int>(i) * 15 - 20, std::nullopt, "d2d4", "d4", {"d2d4"}, {"d4"}});
    answers.push_back(answer);
  }
  return analysis::assembleReview(*plan, answers);
}

}  // namespace

// A written analysis must read back to identical JSON, and its opening may be absent. Each fault
// must be refused with the name of its member.
TEST(AnswerReaders, AnalysisResultReadsBackAndRefusesWhatThePageCannotShow) {
  analysis::AnalysisRequest request{chess::kStartingFen, 8, 2, std::vector<std::string>{"e4"}};
  auto lines = analysis::parseUciInfoLines(
      chess::kStartingFen, {"info depth 8 multipv 1 score mate 2 pv e2e4 e7e5", "info depth 8 multipv 2 score cp -12 pv d2d4"});
  const Json good = records::toJson(analysis::assembleAnalysis(request, *lines));
  auto read = records::analysisResultFromJson(good);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(records::toJson(*read), good);
  EXPECT_TRUE(records::analysisResultFromJson(without(good, "/opening"_json_pointer)));

  // Each entry changes one member of the good record. A nested member such as pvSan is named by
  // its own key, not by its path.
  const Fault faults[] = {
      {"not an object", Json::array(), "champ invalide : analyse"},
      {"no fen", without(good, "/fen"_json_pointer), "champ invalide : fen"},
      {"unknown side", with(good, "/turn"_json_pointer, "red"), "champ invalide : turn"},
      {"mate missing", without(good, "/mateWhite"_json_pointer), "champ invalide : mateWhite"},
      {"win chance above 100", with(good, "/winPercentWhite"_json_pointer, 100.5), "champ invalide : winPercentWhite"},
      {"evaluation as text", with(good, "/evalCpWhite"_json_pointer, "30"), "champ invalide : evalCpWhite"},
      {"lines not a list", with(good, "/lines"_json_pointer, "none"), "champ invalide : lines"},
      {"a line without its SAN moves", without(good, "/lines/1/pvSan"_json_pointer), "champ invalide : pvSan"},
      {"opening without a name", with(good, "/opening"_json_pointer, Json{{"eco", "B00"}}), "champ invalide : opening"},
  };
  // ASSERT_FALSE stops at an accepted fault, so error() is never read from a success.
  for (const auto& fault : faults) {
    auto refused = records::analysisResultFromJson(fault.json);
    ASSERT_FALSE(refused) << fault.name;
    EXPECT_EQ(refused.error(), fault.error) << fault.name;
  }
}

TEST(AnswerReaders, BotMoveNeedsAPlayableMoveAndALine) {
  // A bot move with every member set, which must survive a read and a write unchanged.
  const Json full = Json::parse(R"({"uci":"e7e5","san":"e5","evalCpWhite":-20,"source":"opening_book","flavorLine":"Je connais."})");
  auto read = records::botMoveFromJson(full);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(records::toJson(*read), full);
  // What the match reads is the move and the line; the rest takes neutral values when absent.
  auto lean = records::botMoveFromJson(Json::parse(R"({"uci":"e7e8q","flavorLine":""})"));
  ASSERT_TRUE(lean) << lean.error();
  // The missing members take neutral values: empty SAN, evaluation 0, and style_engine as the
  // source.
  EXPECT_EQ(records::toJson(*lean).dump(),
            R"({"uci":"e7e8q","san":"","evalCpWhite":0,"source":"style_engine","flavorLine":""})");

  // uci is checked as a move shape, not for legality: SAN text, a square off the board and a
  // promotion to a king are each refused.
  const Fault faults[] = {
      {"no move", Json::parse(R"({"flavorLine":"Hmm."})"), "champ invalide : uci"},
      {"SAN instead of UCI", with(full, "/uci"_json_pointer, "e5"), "champ invalide : uci"},
      {"off the board", with(full, "/uci"_json_pointer, "e9e5"), "champ invalide : uci"},
      {"unknown promotion", with(full, "/uci"_json_pointer, "e7e8k"), "champ invalide : uci"},
      {"no line to say", without(full, "/flavorLine"_json_pointer), "champ invalide : flavorLine"},
      {"unknown source", with(full, "/source"_json_pointer, "oracle"), "champ invalide : source"},
      {"evaluation as text", with(full, "/evalCpWhite"_json_pointer, "-20"), "champ invalide : evalCpWhite"},
  };
  for (const auto& fault : faults) {
    auto refused = records::botMoveFromJson(fault.json);
    ASSERT_FALSE(refused) << fault.name;
    EXPECT_EQ(refused.error(), fault.error) << fault.name;
  }
}

TEST(AnswerReaders, GameReviewNeedsItsPliesAndBothSummaries) {
  const Json good = records::toJson(sampleReview());
  // Seven plies for the seven half-moves of the sample game.
  ASSERT_EQ(good["plies"].size(), 7u);
  auto read = records::gameReviewFromJson(good);
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(records::toJson(*read), good);

  // A ply's texts and best move may be missing: empty texts, the played move as best, the win
  // chance from the evaluation.
  Json lean = good;
  // Strips the optional members from the first ply only; the other plies keep theirs.
  for (const char* name : {"bestSan", "bestUci", "playedText", "bestText", "commentFr", "winPercentWhite", "mateWhite"}) {
    lean["plies"][0].erase(name);
  }
  auto leanRead = records::gameReviewFromJson(lean);
  ASSERT_TRUE(leanRead) << leanRead.error();
  const auto& first = leanRead->plies[0];
  // With no best move given, the played move e4 stands in as best.
  EXPECT_EQ(first.bestSan, "e4");
  EXPECT_EQ(first.bestUci, "e2e4");
  EXPECT_EQ(first.commentFr, "");
  EXPECT_FALSE(first.mateWhite);
  // With its win chance absent, the ply gets the value winPercent computes from its evaluation.
  EXPECT_DOUBLE_EQ(first.winPercentWhite, analysis::winPercent(first.evalCpWhite));

  // A bad value inside a summary names the summary, not the member within it, whereas a bad ply
  // member such as fenBefore or ply is named by its own key.
  const Fault faults[] = {
      {"no plies", without(good, "/plies"_json_pointer), "champ invalide : plies"},
      {"no white summary", without(good, "/whiteSummary"_json_pointer), "champ invalide : whiteSummary"},
      {"accuracy as text", with(good, "/blackSummary/accuracy"_json_pointer, "90"), "champ invalide : blackSummary"},
      {"negative count", with(good, "/whiteSummary/blunder"_json_pointer, -1), "champ invalide : whiteSummary"},
      {"a ply without its position", Json{{"headers", good["headers"]}, {"whiteSummary", good["whiteSummary"]},
                                          {"blackSummary", good["blackSummary"]},
                                          {"plies", Json::array({Json{{"ply", 1}, {"mover", "white"}, {"san", "e4"}, {"uci", "e2e4"}}})}},
       "champ invalide : fenBefore"},
      {"ply zero", with(good, "/plies/0/ply"_json_pointer, 0), "champ invalide : ply"},
      {"no headers", without(good, "/headers"_json_pointer), "champ invalide : headers"},
  };
  for (const auto& fault : faults) {
    auto refused = records::gameReviewFromJson(fault.json);
    ASSERT_FALSE(refused) << fault.name;
    EXPECT_EQ(refused.error(), fault.error) << fault.name;
  }
}

TEST(AnswerReaders, ChessComRecordsAreKeptAsTheyCome) {
  // A profile with one recent game whose playerWon is null, which must come back as null rather
  // than be dropped.
  const Json profile = Json::parse(R"({"username":"Hikaru","ratings":{"blitz":3300},"league":"Légende","recentGames":[
    {"id":"1","white":"a","black":"b","whiteRating":3000,"resultText":"1-0","timeClass":"blitz","playerWon":null,
     "playerColor":"white","endTime":1700000000,"pgn":"1. e4 *"}]})");
  auto read = records::chessComProfileFromJson(profile);
  ASSERT_TRUE(read) << read.error();
  // These readers check the shape and hand back the JSON itself, so the result is compared with
  // the input.
  EXPECT_EQ(*read, profile);
  const Json scan = Json::parse(R"({"gamesAnalyzed":5,"overallWinRatePct":60,"overallAccuracy":81.2,
    "trainingPriorities":["Finales"],"phaseAccuracy":{"opening":90,"middlegame":80,"endgame":70},
    "phaseBlunders":{"opening":0,"middlegame":2,"endgame":1},"bestOpenings":[],
    "weakestOpenings":[{"eco":"B01","name":"Scandinave","games":2,"winRatePct":0}],
    "timeManagement":{"impulsiveBlunders":1,"timeTroubleBlunders":0},"criticalBlunders":[]})");
  auto scanRead = records::scanReportFromJson(scan);
  ASSERT_TRUE(scanRead) << scanRead.error();
  EXPECT_EQ(*scanRead, scan);

  // A wrong type is named by its member, even inside a recent game.
  EXPECT_EQ(records::chessComProfileFromJson(Json{{"username", 42}}).error(), "champ invalide : username");
  EXPECT_EQ(records::chessComProfileFromJson(with(profile, "/ratings"_json_pointer, "high")).error(), "champ invalide : ratings");
  EXPECT_EQ(records::chessComProfileFromJson(with(profile, "/recentGames/0/playerColor"_json_pointer, "red")).error(),
            "champ invalide : playerColor");
  EXPECT_EQ(records::chessComProfileFromJson(without(profile, "/recentGames"_json_pointer)).error(),
            "champ invalide : recentGames");
  // A missing member of phaseBlunders names the enclosing object instead.
  EXPECT_EQ(records::scanReportFromJson(without(scan, "/phaseBlunders/endgame"_json_pointer)).error(),
            "champ invalide : phaseBlunders");
  EXPECT_EQ(records::scanReportFromJson(with(scan, "/weakestOpenings/0/games"_json_pointer, "2")).error(),
            "champ invalide : games");
  // A scan that is not an object is refused with objet rather than a member name.
  EXPECT_EQ(records::scanReportFromJson(Json::array()).error(), "champ invalide : objet");
}

TEST(AnswerReaders, ARecentChessComGameBecomesALibraryEntry) {
  // blackRating carries a fraction, and the library entry must print it as it came.
  const Json recent = Json::parse(R"({"id":"8812","white":"zoe","black":"max","whiteRating":1500,"blackRating":1480.5,
    "resultText":"1-0","timeClass":"blitz","playerWon":false,"playerColor":"black","endTime":1765500000,"pgn":"1. e4 *"})");
  auto game = records::recentGameFromJson(recent);
  ASSERT_TRUE(game) << game.error();
  // The second argument is the display time, copied into playedAt as given.
  auto entry = library::chessComEntry(*game, "12/12/2025 01:40:00");
  ASSERT_TRUE(entry);
  // The id gains the cc_ prefix, and endTime in seconds becomes a timestamp in milliseconds. Each
  // name carries its rating, and playerWon false gives a loss.
  EXPECT_EQ(records::toJson(*entry).dump(),
            R"x({"id":"cc_8812","timestamp":1765500000000,"playedAt":"12/12/2025 01:40:00","mode":"chesscom",)x"
            R"x("whiteName":"zoe (1500)","blackName":"max (1480.5)","resultLabel":"blitz","playerResult":"loss",)x"
            R"x("playerColor":"black","pgn":"1. e4 *"})x");
  game->playerWon.reset();
  // No winner recorded reads as a draw.
  EXPECT_EQ(library::chessComEntry(*game, "")->playerResult, "draw");
  game->playerWon = true;
  EXPECT_EQ(library::chessComEntry(*game, "")->playerResult, "win");
  // Without its ratings or its id the game cannot be named or kept apart.
  game->whiteRating.reset();
  EXPECT_FALSE(library::chessComEntry(*game, ""));
  // An endTime given as text is refused, naming endTime.
  EXPECT_EQ(records::recentGameFromJson(with(recent, "/endTime"_json_pointer, "hier")).error(), "champ invalide : endTime");
}
