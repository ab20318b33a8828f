/*
 * Pins down the move-judging rules. classifyMove buckets the drop in the mover's win percentage,
 * moveAccuracy maps that drop to a 0–100 score, and judgeMove applies both to a PlayedMove after
 * turning White-view evaluations to the mover's side. SideSummaryBuilder accumulates verdicts and
 * accuracies per side, and classificationStyle maps verdict names to display labels.
 */
#include <gtest/gtest.h>

#include "analysis/classification.h"

using namespace pawnforge::analysis;

TEST(Classification, ThresholdsOnBothSidesOfEachBoundary) {
  struct Case {
    double before, after;
    const char* verdict;
  };
  // The boundaries read off these cases: a drop of up to 2 points is best, up to 5 good, up to 10
  // inaccuracy, up to 20 mistake, and beyond that blunder. A gain, such as 30 to 45, counts as
  // best.
  const Case cases[] = {
      {60.0, 58.0, "best"},       {60.0, 57.9, "good"},      {60.0, 55.0, "good"},
      {60.0, 54.9, "inaccuracy"}, {60.0, 50.0, "inaccuracy"}, {60.0, 49.9, "mistake"},
      {60.0, 40.0, "mistake"},    {60.0, 39.9, "blunder"},   {30.0, 45.0, "best"},
      {100.0, 0.0, "blunder"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(classificationName(classifyMove(c.before, c.after)), c.verdict) << c.before << " → " << c.after;
}

TEST(Classification, AccuracyTellingValues) {
  struct Case {
    double loss, accuracy;
  };
  const Case cases[] = {{0, 100},   {1, 95.6},  {2, 91.4}, {5, 79.8}, {10, 63.6}, {20, 40.0},
                        {30, 24.8}, {50, 8.5}, {75, 0.8}, {80, 0.0}, {100, 0.0}};
  // Each loss is taken from a 100 % start, so every row gives the accuracy for losing that many
  // points; a drop of 80 or more scores 0, and a gain scores 100.
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(moveAccuracy(100, 100 - c.loss), c.accuracy) << c.loss;
  EXPECT_DOUBLE_EQ(moveAccuracy(30, 45), 100);
}

TEST(Classification, JudgeMove) {
  auto eval = [](int cp) { return Evaluation{cp, std::nullopt, winPercent(cp)}; };
  // Black moves from White's 40 % to White's 70 %: Black loses 30 points.
  PlayedMove black{Color::Black, eval(0), eval(0), "e7e5", "e5", "d7d5", "d5"};
  black.before = eval(-110);  // ≈ 40 % for White
  black.after = eval(230);    // ≈ 70 % for White
  // For Black, White's 40 % to 70 % is a fall from 60 % to 30 %, a 30-point loss. That lands in
  // the blunder bucket, near the 24.8 of the accuracy table.
  auto judged = judgeMove(black);
  EXPECT_EQ(classificationName(judged.classification), "blunder");
  EXPECT_NEAR(judged.accuracy, 24.8, 0.2);

  // SAN match is enough (castling written two ways).
  PlayedMove castle{Color::White, eval(50), eval(-300), "e1h1", "O-O", "e1g1", "O-O"};
  // The played UCI differs from the engine's (e1h1 against e1g1) but the SAN agrees, so the move
  // counts as engine-best and scores full marks despite the evaluation swing.
  auto best = judgeMove(castle);
  EXPECT_TRUE(best.isEngineBest);
  EXPECT_EQ(best.classification, MoveClassification::Best);
  EXPECT_EQ(best.accuracy, 100);

  // An empty best never matches an empty string.
  PlayedMove noBest{Color::White, eval(300), eval(-300), "d1h5", "Qh5", "", ""};
  EXPECT_FALSE(judgeMove(noBest).isEngineBest);
  EXPECT_EQ(judgeMove(noBest).classification, MoveClassification::Blunder);

  // A mating move is scored as mate for the mover whatever the engine said after it.
  PlayedMove mate{Color::Black, eval(0), eval(0), "d8h4", "Qh4#", "a7a6", "a6"};
  // The after-evaluation is replaced by mate for Black: -10000 cp, mate 0 and a White win chance
  // near 0.4 %. This turns an unchanged reading into best.
  auto mated = judgeMove(mate);
  EXPECT_EQ(mated.after.evalCpWhite, -10000);
  EXPECT_EQ(mated.after.mateWhite, 0);
  EXPECT_NEAR(mated.after.winPercentWhite, 0.4, 0.05);
  EXPECT_EQ(mated.classification, MoveClassification::Best);
}

TEST(Classification, SideSummaries) {
  // With nothing added, the summary reports 100 accuracy instead of dividing by zero.
  EXPECT_EQ(SideSummaryBuilder().summary().accuracy, 100);
  SideSummaryBuilder side;
  // great and brilliant count as best, while missed_win and the unknown weird fall among the
  // blunders, giving best 3 and blunder 3; every entry's accuracy enters the mean.
  for (auto [verdict, accuracy] : std::vector<std::pair<const char*, double>>{
           {"great", 100}, {"brilliant", 100}, {"best", 91.4}, {"good", 79.8}, {"inaccuracy", 63.6},
           {"mistake", 40.0}, {"blunder", 8.5}, {"missed_win", 0.8}, {"weird", 0}})
    side.add(verdict, accuracy);
  auto s = side.summary();
  EXPECT_EQ(s.best, 3);
  EXPECT_EQ(s.good, 1);
  EXPECT_EQ(s.inaccuracy, 1);
  EXPECT_EQ(s.mistake, 1);
  EXPECT_EQ(s.blunder, 3);
  EXPECT_DOUBLE_EQ(s.accuracy, 53.8);  // 484.1 / 9 = 53.79
}

TEST(Classification, Styles) {
  EXPECT_EQ(classificationStyle("missed_win").label, "Grosse erreur");
  EXPECT_EQ(classificationStyle("brilliant").label, "Excellent");
  EXPECT_EQ(classificationStyle("great").label, "Excellent");
  EXPECT_EQ(classificationStyle("good").label, "Bon coup");
  EXPECT_EQ(classificationStyle("inaccuracy").label, "Imprécision");
  EXPECT_EQ(classificationStyle("mistake").label, "Erreur");
  // An unknown verdict name gets the Bon coup style.
  EXPECT_EQ(classificationStyle("what").label, "Bon coup");
}
