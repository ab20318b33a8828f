/*
 * Checks the French coaching text helpers against fixed tables: evalWords turns a White-relative
 * centipawn score and an optional mate count into a phrase, describeMove turns a FEN and a UCI
 * move into a sentence, and reviewComment joins a verdict, two evaluations and the best-move text.
 * The notation test covers piece-letter translation and first-letter case changes, including an
 * accented capital. Every case prints its input on failure so the failing row can be found.
 */
#include <gtest/gtest.h>

#include "chess/fen.h"
#include "coach/french_text.h"

using namespace pawnforge::coach;

// The rows pin the band edges: up to 49 in either direction is balanced, 50 to 149 is a slight
// edge, 150 to 349 a clear one, and 350 or more decisive. When a mate count is given it replaces
// the band, and a mate of 0 reads as checkmate whatever the sign of the score.
TEST(FrenchText, EvalWordsAtTheBoundaries) {
  struct Case {
    int cp;
    std::optional<int> mate;
    const char* words;
  };
  const Case cases[] = {
      {0, std::nullopt, "position équilibrée"},
      {49, std::nullopt, "position équilibrée"},
      {-49, std::nullopt, "position équilibrée"},
      {50, std::nullopt, "léger avantage aux Blancs"},
      {-50, std::nullopt, "léger avantage aux Noirs"},
      {149, std::nullopt, "léger avantage aux Blancs"},
      {150, std::nullopt, "net avantage aux Blancs"},
      {-349, std::nullopt, "net avantage aux Noirs"},
      {350, std::nullopt, "avantage décisif aux Blancs"},
      {9970, 3, "mat en 3 pour les Blancs"},
      {-9980, -2, "mat en 2 pour les Noirs"},
      {10000, 0, "échec et mat"},
      {-10000, 0, "échec et mat"},
  };
  for (const auto& c : cases) EXPECT_EQ(evalWords(c.cp, c.mate), c.words) << c.cp;
}

// Captures name the taken piece even en passant, where d6 is empty. Castling is accepted both as
// the king's two-square move (e1g1) and as king-takes-rook (e8a8). An illegal move, a drop, an
// unreadable FEN or an empty move comes back unchanged.
TEST(FrenchText, DescribeMove) {
  struct Case {
    const char* fen;
    const char* uci;
    const char* sentence;
  };
  const Case cases[] = {
      {pawnforge::chess::kStartingFen, "g1f3", "Le cavalier g1 va en f3"},
      {pawnforge::chess::kStartingFen, "e2e4", "Le pion e2 avance en e4"},
      {"rnbqkbnr/ppp1pppp/8/3pP3/8/8/PPPP1PPP/RNBQKBNR w KQkq d6 0 3", "e5d6", "Le pion e5 prend le pion en d6"},
      {"3r2k1/5ppp/8/8/8/8/5PPP/3Q2K1 w - - 0 1", "d1d8", "La dame d1 prend la tour en d8 : échec et mat"},
      {"nk6/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7a8q", "Le pion b7 prend le cavalier en a8 et devient une dame avec échec"},
      {"4k3/1P6/8/8/8/8/8/4K3 w - - 0 1", "b7b8n", "Le pion b7 avance en b8 et devient un cavalier"},
      {"5k2/8/8/8/8/8/8/4K2R w K - 0 1", "e1g1", "Petit roque avec échec"},
      {"r3k3/8/8/8/8/8/8/4K3 b q - 0 1", "e8a8", "Grand roque"},
      {pawnforge::chess::kStartingFen, "e2e5", "e2e5"},
      {pawnforge::chess::kStartingFen, "P@e4", "P@e4"},
      {"garbage", "e2e4", "e2e4"},
      {pawnforge::chess::kStartingFen, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(describeMove(c.fen, c.uci), c.sentence) << c.uci;
}

// Before 80 and after 60 fall in the same slight-White band, so the "On reste sur" form is used.
// Only a band change produces the "On passe de … à …" sentence.
TEST(FrenchText, ReviewCommentForEveryVerdict) {
  ReviewCommentInput input;
  input.bestText = "Le cavalier g1 va en f3";
  input.evalBeforeWhiteCp = 80;
  input.evalAfterWhiteCp = 60;
  struct Case {
    const char* verdict;
    bool engineBest;
    const char* comment;
  };
  const Case cases[] = {
      {"best", true, "Le meilleur coup de la position. Léger avantage aux Blancs."},
      {"great", false, "Excellent coup. Léger avantage aux Blancs."},
      {"brilliant", false, "Excellent coup. Léger avantage aux Blancs."},
      {"good", false, "Rien de grave. Léger avantage aux Blancs."},
      {"inaccuracy", false, "On reste sur : léger avantage aux Blancs. Un peu mieux : le cavalier g1 va en f3."},
      {"mistake", false, "On reste sur : léger avantage aux Blancs. Il fallait jouer : le cavalier g1 va en f3."},
      {"blunder", false, "On reste sur : léger avantage aux Blancs. Il fallait jouer : le cavalier g1 va en f3."},
      {"missed_win", false, "On reste sur : léger avantage aux Blancs. Il fallait jouer : le cavalier g1 va en f3."},
      {"unknown", false, ""},
  };
  // The same input is reused, so the statements after the loop start from its last row:
  // classification "unknown" and isEngineBest false.
  for (const auto& c : cases) {
    input.classification = c.verdict;
    input.isEngineBest = c.engineBest;
    EXPECT_EQ(reviewComment(input), c.comment) << c.verdict;
  }
  // At -400 the after-score leaves the White band and lands in decisive-for-Black.
  input.classification = "blunder";
  input.evalAfterWhiteCp = -400;
  EXPECT_EQ(reviewComment(input),
            "On passe de « léger avantage aux Blancs » à « avantage décisif aux Noirs ». "
            "Il fallait jouer : le cavalier g1 va en f3.");
  input.classification = "best";
  input.isEngineBest = true;
  input.evalAfterWhiteCp = -10000;
  // A mate count of 0 prints a capitalised "Échec et mat." in place of the band phrase.
  input.mateAfter = 0;
  EXPECT_EQ(reviewComment(input), "Le meilleur coup de la position. Échec et mat.");
}

TEST(FrenchText, NotationAndCase) {
  // English SAN piece letters map to French ones (N→C, Q→D, K→R, R→T, B→F). Squares, capture
  // marks, check marks and castling stay as they are.
  EXPECT_EQ(toFrenchNotation("Nbd7"), "Cbd7");
  EXPECT_EQ(toFrenchNotation("exd8=Q+"), "exd8=D+");
  EXPECT_EQ(toFrenchNotation("O-O-O"), "O-O-O");
  EXPECT_EQ(toFrenchNotation("Kxe2"), "Rxe2");
  EXPECT_EQ(toFrenchNotation("Rb1"), "Tb1");
  EXPECT_EQ(toFrenchNotation("Bb5+"), "Fb5+");
  EXPECT_EQ(capitalise("échec"), "Échec");
  EXPECT_EQ(capitalise(""), "");
  EXPECT_EQ(lowerFirst("Le pion"), "le pion");
  EXPECT_EQ(lowerFirst("Échec"), "échec");
}
