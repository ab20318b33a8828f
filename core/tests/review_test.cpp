/*
 * Checks the review pipeline. readPgnHeaders gives display headers. planReview replays the PGN
 * into plies and one more FEN than plies. assembleReview takes one engine analysis per FEN and
 * rates each ply, writes its French comment, sums up each side and names the opening. The cases
 * cover mate on the last ply, starts other than the standard one, the length cap, castling forms
 * and missing engine lines.
 */
#include <gtest/gtest.h>

#include "analysis/review.h"

using namespace pawnforge;
using namespace pawnforge::analysis;

namespace {

// With a best move, the single line's pv is just that move. Without one, it gets a placeholder
// move and an empty pv.
LineAnalysis line(int cpWhite, const char* bestUci = "", const char* bestSan = "") {
  LineAnalysis a;
  if (*bestUci) a.lines.push_back({1, cpWhite, std::nullopt, bestUci, bestSan, {bestUci}, {bestSan}});
  else a.lines.push_back({1, cpWhite, std::nullopt, "a1a1", "a1a1", {}, {}});
  return a;
}

// n equal analyses, so no move changes the evaluation.
std::vector<LineAnalysis> flat(std::size_t n, int cp = 0) { return std::vector<LineAnalysis>(n, line(cp)); }

}  // namespace

TEST(Review, Headers) {
  // Tag names match regardless of case and values are trimmed. An empty Black falls back to
  // "Noirs", and UTCDate wins over Date.
  auto h = readPgnHeaders("[white \"  Alice \"]\n[Black \"\"]\n[WhiteElo \"2100\"]\n[Date \"2024.01.02\"]\n"
                          "[UTCDate \"2024.01.03\"]\n1. e4 *");
  EXPECT_EQ(h.white, "Alice");
  EXPECT_EQ(h.black, "Noirs");
  EXPECT_EQ(h.whiteElo, "2100");
  EXPECT_FALSE(h.blackElo);
  EXPECT_FALSE(h.result);
  EXPECT_EQ(h.date, "2024.01.03");
}

TEST(Review, MateOnTheLastPlyAndComments) {
  auto plan = planReview("1. f3 e5 2. g4 Qh4# 0-1");
  ASSERT_TRUE(plan);
  ASSERT_EQ(plan->plies.size(), 4u);
  ASSERT_EQ(plan->fens.size(), 5u);
  // The engine misreads the final position: the mate still counts.
  std::vector<LineAnalysis> answers = {line(20, "e2e4", "e4"), line(-30, "e7e5", "e5"), line(-60, "d2d4", "d4"),
                                       line(-900, "d8h4", "Qh4#"), line(0)};
  auto review = assembleReview(*plan, answers);
  ASSERT_EQ(review.plies.size(), 4u);
  const auto& last = review.plies.back();
  EXPECT_EQ(last.mover, chess::Color::Black);
  EXPECT_EQ(last.evalCpWhite, -10000);
  EXPECT_EQ(last.mateWhite, 0);
  EXPECT_NEAR(last.winPercentWhite, 0.4, 0.05);
  EXPECT_EQ(last.classification, "best");
  EXPECT_EQ(last.commentFr, "Le meilleur coup de la position. Échec et mat.");
  EXPECT_EQ(last.playedText, "La dame d8 va en h4 : échec et mat");
  for (const auto& p : review.plies) EXPECT_FALSE(p.commentFr.empty()) << p.ply;
  EXPECT_EQ(review.plies[1].classification, "best");  // e5 equals the engine's e5
  EXPECT_GT(review.blackSummary.accuracy, review.whiteSummary.accuracy);
}

TEST(Review, BlackToMoveFenTag) {
  // With Black to move in the FEN, the first ply is Black's and is numbered 1, so Black's rating
  // counts add up to one move.
  auto plan = planReview("[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1\"]\n1... e5 2. Nf3 *");
  ASSERT_TRUE(plan);
  auto review = assembleReview(*plan, flat(plan->fens.size()));
  ASSERT_EQ(review.plies.size(), 2u);
  EXPECT_EQ(review.plies[0].mover, chess::Color::Black);
  EXPECT_EQ(review.plies[0].ply, 1);
  EXPECT_EQ(review.blackSummary.best + review.blackSummary.good + review.blackSummary.inaccuracy +
                review.blackSummary.mistake + review.blackSummary.blunder,
            1);
  // Named from the moves as played, and only from the initial position.
  EXPECT_FALSE(review.opening);
}

// 40 repeats of four moves make 160 plies; the plan keeps 140 plies and 141 FENs. The opening
// still comes from the first move, Nf3.
TEST(Review, LongGamesAreCutAt140Plies) {
  std::string pgn;
  for (int i = 0; i < 40; ++i) pgn += "Nf3 Nf6 Ng1 Ng8 ";
  auto plan = planReview(pgn);
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->plies.size(), 140u);
  EXPECT_EQ(plan->fens.size(), 141u);
  auto review = assembleReview(*plan, flat(141));
  EXPECT_EQ(review.plies.size(), 140u);
  EXPECT_EQ(review.plies.back().ply, 140);
  EXPECT_EQ(review.opening->eco, "A04");
}

// The plan writes castling as the king onto its rook, e1h1, while the engine says e1g1. Both read
// "O-O", so the move is rated best with accuracy 100 despite the later drop to -200.
TEST(Review, EngineBestMatchedBySanAcrossCastlingForms) {
  auto plan = planReview("1. e4 e5 2. Nf3 Nc6 3. Bc4 Bc5 4. O-O *");
  ASSERT_TRUE(plan);
  EXPECT_EQ(plan->plies.back().uci, "e1h1");
  auto answers = flat(plan->fens.size(), 30);
  answers[6] = line(30, "e1g1", "O-O");
  answers[7] = line(-200);  // the engine thinks castling lost a lot
  auto review = assembleReview(*plan, answers);
  const auto& castle = review.plies.back();
  EXPECT_EQ(castle.classification, "best");
  EXPECT_EQ(castle.accuracy, 100);
  EXPECT_EQ(castle.playedText, "Petit roque");
  EXPECT_EQ(review.opening->name, "Partie Italienne (Giuoco Piano)");
}

TEST(Review, NoLineMeansNoBestMoveAndTheMoveStandsForItself) {
  auto plan = planReview("1. e4 *");
  ASSERT_TRUE(plan);
  // answers[0] is a default analysis with no line, so the played e4 stands in as the best move.
  // The drop to -400 then makes it a blunder. Black has no move and keeps accuracy 100.
  std::vector<LineAnalysis> answers(2);
  answers[1] = line(-400);
  auto review = assembleReview(*plan, answers);
  ASSERT_EQ(review.plies.size(), 1u);
  EXPECT_EQ(review.plies[0].bestUci, "e2e4");
  EXPECT_EQ(review.plies[0].bestSan, "e4");
  // Judged on chances, not rated best by comparing with itself.
  EXPECT_EQ(review.plies[0].classification, "blunder");
  EXPECT_EQ(review.blackSummary.accuracy, 100);
}

TEST(Review, NothingToReview) {
  // 1. e5 cannot be played from the start, so the plan holds no ply but keeps its headers.
  auto plan = planReview("[White \"A\"]\n1. e5 *");
  ASSERT_TRUE(plan);
  auto review = assembleReview(*plan, flat(plan->fens.size()));
  EXPECT_TRUE(review.plies.empty());
  EXPECT_FALSE(review.opening);
  EXPECT_EQ(review.whiteSummary.accuracy, 100);
  EXPECT_EQ(review.headers.white, "A");

  // An empty board is refused, and the message gives the FEN as written.
  auto illegal = planReview("[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *");
  ASSERT_FALSE(illegal);
  EXPECT_EQ(illegal.error(), "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1");
}
