/*
 * Tests for the analysis layer: winPercent's mapping of centipawns to a win chance,
 * parseUciInfoLines turning engine info text plus a FEN into per-multipv lines with White-relative
 * scores and SAN moves, assembleAnalysis building a result from that parsed value, and
 * displayedEvaluation choosing which evaluation to show. Raw UCI text always goes through
 * parseUciInfoLines first, and only its parsed value is handed to assembleAnalysis.
 */
#include <gtest/gtest.h>

#include "analysis/evaluation.h"
#include "chess/fen.h"

using namespace pawnforge::analysis;

namespace {

// Position after 1.e4 with Black to move, used to check that scores reported for the side to move
// are flipped to White's view.
const char* kBlackToMove = "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1";
const std::string kStart = pawnforge::chess::kStartingFen;

}  // namespace

// The mapping is checked at chosen points and is clamped, so any score beyond 1500 in either
// direction gives the same percentage as 1500.
TEST(WinPercent, TellingValues) {
  struct Case {
    double cp;
    double expected;
  };
  const Case cases[] = {{0, 50.0},   {100, 59.1}, {300, 75.1}, {500, 86.3},
                        {1000, 97.5}, {1500, 99.6}, {9990, 99.6}, {-100, 40.9}};
  // The 0.05 tolerance lets expectations be written to one decimal; streaming c.cp names the
  // failing input.
  for (const auto& c : cases) EXPECT_NEAR(winPercent(c.cp), c.expected, 0.05) << c.cp;
  // Exact equality, not near, proves the clamp rather than a curve that merely flattens.
  EXPECT_EQ(winPercent(2000), winPercent(1500));
  EXPECT_EQ(winPercent(-2000), winPercent(-1500));
}

TEST(ParseUciInfoLines, MateScoresAndDepths) {
  struct Case {
    const char* fen;
    std::vector<std::string> lines;
    int evalCpWhite;
    std::optional<int> mateWhite;
  };
  // Mate scores become 10000 minus 10 per move, signed for White: mate 5 gives 10000 - 50 = 9950,
  // mate -3 gives -9970, and mate 0 means the mover is already mated, so -10000. Bounds such as
  // lowerbound do not block the line.
  const Case cases[] = {
      // Black to move and mated-in-3 for the mover: White mates in 3; seldepth is not depth.
      {kBlackToMove, {"info depth 12 seldepth 18 multipv 1 score mate -3 nodes 1000 pv e7e5 d1h5"}, 9970, 3},
      {kStart.c_str(), {"info depth 5 score mate 0 pv e2e4"}, -10000, 0},
      {kStart.c_str(), {"info depth 5 score mate 1 pv e2e4"}, 9990, 1},
      {kStart.c_str(), {"info depth 5 score mate 5 pv e2e4"}, 9950, 5},
      {kStart.c_str(), {"info depth 5 score mate -3 pv e2e4"}, -9970, -3},
      {kStart.c_str(), {"info depth 20 seldepth 25 multipv 1 score cp 35 lowerbound nodes 9 pv e2e4"}, 35, std::nullopt},
      {kBlackToMove, {"info depth 20 score cp 35 upperbound pv e7e5"}, -35, std::nullopt},
      // Unusual spacing in the FEN does not invert the sign.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR__b_KQkq_-_0_1", {"info depth 3 score cp 20 pv e7e5"}, -20, std::nullopt},
  };
  // Each case is a single info line, so exactly one parsed line is expected.
  for (const auto& c : cases) {
    auto parsed = parseUciInfoLines(c.fen, c.lines);
    ASSERT_TRUE(parsed) << c.lines[0];
    ASSERT_EQ(parsed->lines.size(), 1u) << c.lines[0];
    EXPECT_EQ(parsed->lines[0].evalCpWhite, c.evalCpWhite) << c.lines[0];
    EXPECT_EQ(parsed->lines[0].mateWhite, c.mateWhite) << c.lines[0];
  }
}

// At equal depth a later line replaces an earlier one (cp 30 replaces cp 20), a shallower later
// line (depth 11) is ignored, and the bestmove line adds nothing; bestUci comes from the kept
// line's first pv move.
TEST(ParseUciInfoLines, KeepsTheDeepestLastLinePerIndex) {
  auto parsed = parseUciInfoLines(kStart, {
                                              "info depth 10 multipv 1 score cp 10 pv d2d4",
                                              "info depth 12 multipv 1 score cp 20 pv c2c4",
                                              "info depth 12 multipv 1 score cp 30 pv e2e4",
                                              "info depth 11 multipv 1 score cp 40 pv g1f3",
                                              "bestmove e2e4 ponder e7e5",
                                          });
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->lines.size(), 1u);
  EXPECT_EQ(parsed->lines[0].evalCpWhite, 30);
  EXPECT_EQ(parsed->lines[0].bestUci, "e2e4");
  EXPECT_EQ(parsed->lines[0].bestSan, "e4");
}

// Lines arrive out of order and come back sorted by multipv; the nine-move pv is cut to six in
// both the UCI and SAN lists.
TEST(ParseUciInfoLines, OrdersByMultipvAndCutsPvs) {
  auto parsed = parseUciInfoLines(kStart, {
                                              "info depth 8 multipv 3 score cp 5 pv b1c3",
                                              "info depth 8 multipv 1 score cp 30 pv e2e4 e7e5 g1f3 b8c6 f1b5 a7a6 b5a4 g8f6 e1g1",
                                              "info depth 8 multipv 2 score cp 25 pv d2d4",
                                          });
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->lines.size(), 3u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(parsed->lines[i].multipv, i + 1);
  EXPECT_EQ(parsed->lines[0].pvUci.size(), 6u);
  EXPECT_EQ(parsed->lines[0].pvSan, (std::vector<std::string>{"e4", "e5", "Nf3", "Nc6", "Bb5", "a6"}));

  // Only multipv 2 printed: it is the first line and gives the result's evaluation.
  auto only2 = parseUciInfoLines(kStart, {"info depth 8 multipv 2 score cp 25 pv d2d4"});
  ASSERT_TRUE(only2);
  // With no move list given, the result takes its evaluation from whichever line comes first, here
  // multipv 2.
  auto result = assembleAnalysis({kStart, 8, 2, std::nullopt}, *only2);
  EXPECT_EQ(result.evalCpWhite, 25);
  EXPECT_EQ(result.lines[0].multipv, 2);
}

// Every line here is dropped, including numbers that do not fit an int and a mate count at the int
// maximum, yet parsing still succeeds with an empty list.
TEST(ParseUciInfoLines, SkipsWhatIsNotAPrincipalVariation) {
  auto parsed = parseUciInfoLines(kStart, {
                                              "info depth 8 score cp 20 nodes 100",              // no pv
                                              "info string NNUE evaluation using nn.nnue pv x",  // no depth or score
                                              "info depth 8 currmove e2e4 currmovenumber 1",
                                              "bestmove e2e4",
                                              "",
                                              "info depth 8 score cp 20 pv ",                    // no moves
                                              "info depth 99999999999 score cp 20 pv e2e4",      // does not fit an int
                                              "info depth 9 score cp 99999999999 pv e2e4",
                                              "info depth 9 score mate 2147483647 pv e2e4",
                                              "depth 8 score cp 20 pv e2e4",                     // not an info line
                                          });
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(parsed->lines.empty());
  // An empty parse still assembles a neutral result: score 0, no mate, 50 percent and no opening.
  auto result = assembleAnalysis({kStart, 8, 1, std::nullopt}, *parsed);
  EXPECT_EQ(result.evalCpWhite, 0);
  EXPECT_EQ(result.mateWhite, std::nullopt);
  EXPECT_EQ(result.winPercentWhite, 50);
  EXPECT_FALSE(result.opening);
}

// The second e2e4 is illegal after 1.e4, so SAN stops after one move while pvUci keeps all three
// raw moves.
TEST(ParseUciInfoLines, IllegalPvMoveEndsTheSanLine) {
  auto parsed = parseUciInfoLines(kStart, {"info depth 8 score cp 20 pv e2e4 e2e4 g1f3"});
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->lines[0].pvUci.size(), 3u);
  EXPECT_EQ(parsed->lines[0].pvSan, std::vector<std::string>{"e4"});

  auto garbage = parseUciInfoLines(kStart, {"info depth 8 score cp 20 pv zz99"});
  ASSERT_TRUE(garbage);
  // When the first move cannot be converted, bestSan falls back to the raw UCI text.
  EXPECT_EQ(garbage->lines[0].bestSan, "zz99");
  EXPECT_TRUE(garbage->lines[0].pvSan.empty());

  // Only an unreadable FEN makes the whole parse fail, with the error text checked verbatim.
  auto badFen = parseUciInfoLines("hello", {"info depth 8 score cp 20 pv e2e4"});
  ASSERT_FALSE(badFen);
  EXPECT_EQ(badFen.error(), "FEN invalide : hello");
}

// The -20 reported with Black to move becomes +20 for White, and an opening is named only for a
// non-empty move list.
TEST(AssembleAnalysis, NamesTheOpeningOnlyWhenMovesAreGiven) {
  auto parsed = parseUciInfoLines(kBlackToMove, {"info depth 8 score cp -20 pv e7e5"});
  ASSERT_TRUE(parsed);
  auto withMoves = assembleAnalysis({kBlackToMove, 8, 1, std::vector<std::string>{"e4"}}, *parsed);
  ASSERT_TRUE(withMoves.opening);
  EXPECT_EQ(withMoves.opening->eco, "B00");
  EXPECT_EQ(withMoves.fen, kBlackToMove);
  EXPECT_EQ(withMoves.turn, pawnforge::chess::Color::Black);
  EXPECT_EQ(withMoves.evalCpWhite, 20);
  EXPECT_FALSE(assembleAnalysis({kBlackToMove, 8, 1, std::vector<std::string>{}}, *parsed).opening);
}

// Priority order: a finished position (mate or stalemate) first, then a review evaluation whose
// FEN matches, then an analysis evaluation whose FEN matches, and otherwise the last shown
// evaluation.
TEST(DisplayedEvaluation, ChoosesByPriority) {
  const Evaluation last{120, std::nullopt, 61.0};
  const Evaluation fromReview{-40, std::nullopt, 46.3};
  const Evaluation fromAnalysis{75, std::nullopt, 56.9};
  // Black is mated / White is mated.
  const char* blackMated = "rnbqkbnr/ppppp2p/5p2/6pQ/4P3/8/PPPP1PPP/RNB1KBNR b KQkq - 1 3";
  const char* whiteMated = "rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3";
  // Mate on the board yields a fixed extreme: 10000 with mate 0 and 100 percent when Black is
  // mated, the mirror when White is.
  EXPECT_EQ(displayedEvaluation(blackMated, std::nullopt, std::nullopt, last), (Evaluation{10000, 0, 100}));
  EXPECT_EQ(displayedEvaluation(whiteMated, std::nullopt, std::nullopt, last), (Evaluation{-10000, 0, 0}));
  // Stalemate wins over an older analysis of the same FEN.
  const char* stalemate = "7k/5Q2/6K1/8/8/8/8/8 b - - 0 1";
  EXPECT_EQ(displayedEvaluation(stalemate, std::nullopt, EvaluatedFen{stalemate, fromAnalysis}, last),
            neutralEvaluation());
  EXPECT_EQ(displayedEvaluation(kStart, EvaluatedFen{kStart, fromReview}, EvaluatedFen{kStart, fromAnalysis}, last),
            fromReview);
  EXPECT_EQ(displayedEvaluation(kStart, EvaluatedFen{"other", fromReview}, EvaluatedFen{kStart, fromAnalysis}, last),
            fromAnalysis);
  // An analysis stored for another FEN is ignored, so the last evaluation stays on screen.
  EXPECT_EQ(displayedEvaluation(kStart, std::nullopt, EvaluatedFen{"other", fromAnalysis}, last), last);
}
