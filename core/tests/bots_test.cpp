/*
 * Exercises the bot layer: playstyle lookup, the opening book, the Elo-to-strength table,
 * candidate ranking and the two-step bot move. Randomness comes in as a UniformSource, and each
 * test pins the draws with fixed or sequence so that the expected move follows from the inputs.
 * planBotMove yields a BotPlan holding either a book move or the engine request. finishBotMove
 * then combines a plan with the engine's LineAnalysis to produce the move, its source and its
 * evaluation from White's side. Positions are FEN strings; ranking uses UCI moves and the book
 * uses SAN.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "bots/bot_move.h"
#include "bots/opening_book.h"
#include "bots/playstyles.h"
#include "bots/rank_candidates.h"
#include "chess/fen.h"

using namespace pawnforge;
using namespace pawnforge::bots;

namespace {

// Every draw from the returned source is the same value, so code that samples once and code that
// samples many times see identical numbers.
UniformSource fixed(double value) {
  return [value] { return value; };
}

// Cycles through the given values.
UniformSource sequence(std::vector<double> values) {
  // The counter sits behind a shared pointer because the lambda's call operator is const; copies
  // of the returned source also share and advance it. With {0.0, 0.999} the draws go 0.0, 0.999,
  // 0.0, and so on.
  auto index = std::make_shared<std::size_t>(0);
  return [values, index] { return values[(*index)++ % values.size()]; };
}

// Splits on single spaces and drops empty pieces, so "" gives no moves and doubled spaces add
// nothing; for "e4 e5" the cursor stops at 2, then at the end, yielding {"e4", "e5"}.
std::vector<std::string> split(const std::string& text) {
  std::vector<std::string> out;
  std::size_t at = 0;
  while (at < text.size()) {
    auto next = text.find(' ', at);
    if (next == std::string::npos) next = text.size();
    if (next > at) out.push_back(text.substr(at, next - at));
    at = next + 1;
  }
  return out;
}

}  // namespace

// Ids are checked by position, so the catalogue's order is part of what is tested; an unknown id
// looks up the balanced style.
TEST(Playstyles, CatalogueOrderAndUnknownIds) {
  const char* ids[] = {"human_balanced", "aggressive", "defensive", "tricky", "positional", "grinder", "chaotic"};
  for (std::size_t i = 0; i < 7; ++i) EXPECT_EQ(playstyleCatalogue()[i].id, ids[i]);
  EXPECT_EQ(playstyleOrDefault("grinder").weights.simplification, 2.4);
  EXPECT_EQ(playstyleOrDefault("nonsense").id, "human_balanced");
  EXPECT_EQ(playstyleCatalogue()[1].emoji, "\u2694\uFE0F");
  EXPECT_EQ(botLine("aggressive", fixed(0.99)), "Ouvrons les lignes vers le roque !");
  EXPECT_EQ(botLine("unknown", fixed(0)), "Continuons naturellement le développement.");
}

TEST(OpeningBook, Answers) {
  struct Case {
    const char* moves;
    const char* style;
    std::set<std::string> possible;  // empty: nothing
  };
  // An empty expected set means bookMove must answer nothing for every draw. The "mystery" case
  // shows that an unknown style still gets the book's replies.
  const Case cases[] = {
      {"", "aggressive", {"e4"}},
      {"", "chaotic", {"e4", "f4"}},
      {"e4 e5 Nf3", "human_balanced", {}},
      {"e4 e5 Nf3", "chaotic", {}},
      {"e4 e5 Nf3", "defensive", {"Nc6", "Nf6"}},
      {"e4 e5 Nf3 Nf6 Nxe5", "tricky", {"Nc6"}},
      {"e4 e5 Nf3 Nf6 Nxe5", "chaotic", {"Nc6"}},
      {"e4 e5 Nf3 Nf6 Nxe5", "aggressive", {}},
      {"e4", "mystery", {"e5", "c5", "c6"}},
      {"d4 d5 c4", "grinder", {"c6"}},
      {"e4 e5 Nf3 Nc6 Bc4 Bc5 c3 Nf6 d4", "aggressive", {}},  // nine moves
  };
  for (const auto& c : cases) {
    std::set<std::string> seen;
    // Six draws spread over [0, 1) collect the answers the book can give, and the set compares
    // them regardless of which draw produced which.
    for (double u : {0.0, 0.2, 0.4, 0.6, 0.8, 0.999}) {
      auto move = bookMove(split(c.moves), c.style, fixed(u));
      if (move) seen.insert(*move);
    }
    EXPECT_EQ(seen, c.possible) << c.moves << " / " << c.style;
  }
}

TEST(RankCandidates, StrengthTable) {
  struct Row {
    int elo, depth, window, noise;
  };
  // Search depth rises in steps of three (6, 9, 12, 15) and stays at 15. The tolerance window and
  // noise amplitude shrink as Elo grows, from 398 and 62 at 400 down to 28 and 3 at 3200.
  const Row rows[] = {{400, 6, 398, 62},   {800, 6, 301, 53},   {1000, 9, 259, 49}, {1400, 9, 184, 40},
                      {1700, 12, 137, 33}, {2000, 12, 99, 27},  {2300, 15, 69, 20}, {2600, 15, 47, 13},
                      {3000, 15, 31, 4},   {3200, 15, 28, 3}};
  for (const auto& r : rows) {
    EXPECT_EQ(searchDepthForElo(r.elo), r.depth) << r.elo;
    EXPECT_EQ(toleranceWindow(r.elo), r.window) << r.elo;
    EXPECT_EQ(noiseAmplitude(r.elo), r.noise) << r.elo;
  }
}

TEST(RankCandidates, WindowsAndNoise) {
  const std::string start = chess::kStartingFen;
  // A single line is chosen whatever the style.
  for (const auto& style : playstyleCatalogue())
    EXPECT_EQ(rankCandidates(start, {{"a2a3", -80}}, 1500, style.id, fixed(0.5))->uci, "a2a3");

  // Mate in one is alone in the window at every Elo.
  const char* mateFen = "6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1";
  // a1a8 is the rook mate behind the f7, g7 and h7 pawns. Its 9990 lies so far above the other
  // lines that the chaotic style, the 0.99 draw and even the 398 window at 400 Elo leave it alone.
  for (int elo : {400, 1400, 3200})
    EXPECT_EQ(rankCandidates(mateFen, {{"g1f1", 300}, {"a1a8", 9990}, {"h2h3", 290}}, elo, "chaotic", fixed(0.99))->uci,
              "a1a8");

  // Balanced style: at 400 a move 100 cp behind can win with the best noise; at 3200 one 6 cp
  // behind never does.
  EXPECT_EQ(rankCandidates(start, {{"e2e4", 100}, {"d2d4", 0}}, 400, "human_balanced", sequence({0.0, 0.999}))->uci,
            "d2d4");
  // With draws alternating 0.0 and 0.999, the test expects a 100 cp gap to be overturned at 400
  // (window 398, noise 62 in the table) but a 6 cp gap to hold at 3200 (window 28, noise 3).
  EXPECT_EQ(rankCandidates(start, {{"e2e4", 100}, {"d2d4", 94}}, 3200, "human_balanced", sequence({0.0, 0.999}))->uci,
            "e2e4");

  // Illegal and unreadable candidates never win; none left → nothing.
  EXPECT_EQ(rankCandidates(start, {{"e2e5", 500}, {"zz", 400}, {"g1f3", 10}}, 2000, "aggressive", fixed(0.5))->uci,
            "g1f3");
  // e2e5 is illegal from the start, so with it alone no candidate remains; an empty list and an
  // unreadable FEN also give nothing.
  EXPECT_FALSE(rankCandidates(start, {{"e2e5", 500}}, 2000, "aggressive", fixed(0.5)));
  EXPECT_FALSE(rankCandidates(start, {}, 2000, "aggressive", fixed(0.5)));
  EXPECT_FALSE(rankCandidates("junk", {{"e2e4", 0}}, 2000, "aggressive", fixed(0.5)));
}

TEST(RankCandidates, GrinderLovesTakingTheQueen) {
  // White can take the black queen (no check) or push a pawn; equal engine values.
  const char* fen = "4k3/8/8/3q4/8/8/3R4/4K3 w - - 0 1";
  // h1h1 names an empty square, so only the king step e1f1 and the rook capture d2d5 compete, at
  // equal value. The grinder must pick the capture, reported in SAN as Rxd5.
  auto choice = rankCandidates(fen, {{"h1h1", 0}, {"e1f1", 0}, {"d2d5", 0}}, 2000, "grinder", fixed(0.5));
  ASSERT_TRUE(choice);
  EXPECT_EQ(choice->uci, "d2d5");
  EXPECT_EQ(choice->san, "Rxd5");
}

TEST(BotMove, BookThenEngine) {
  BotMoveRequest request{chess::kStartingFen, {}, {"maia2", 1500, false, "aggressive"}};
  // From the start, at 1500 with the aggressive style, the book answers e4, given as UCI e2e4. The
  // engine is still asked, at depth 8 for one line, so the move can carry an evaluation.
  auto plan = planBotMove(request, fixed(0.3));
  ASSERT_TRUE(plan);
  ASSERT_TRUE(plan->bookUci);
  EXPECT_EQ(*plan->bookUci, "e2e4");
  EXPECT_EQ(plan->ask.depth, 8);
  EXPECT_EQ(plan->ask.multipv, 1);
  analysis::LineAnalysis answer{chess::Color::Black, {{1, 30, std::nullopt, "e7e5", "e5", {"e7e5"}, {"e5"}}}};
  // With a book move in the plan, the engine line only supplies the score: the move stays the
  // book's, tagged opening_book, and evalCpWhite is the answer's 30.
  auto move = finishBotMove(request, *plan, answer, fixed(0.3));
  ASSERT_TRUE(move);
  EXPECT_EQ(move->source, "opening_book");
  EXPECT_EQ(move->san, "e4");
  EXPECT_EQ(move->evalCpWhite, 30);
  EXPECT_EQ(move->flavorLine, "Je connais bien cette ouverture.");

  // From a set-up position the book is not consulted even when its move would be legal.
  BotMoveRequest setUp{"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBN1 w Qkq - 0 1", {}, {"maia2", 2400, false, "aggressive"}};
  // With no rook on h1 this is not the standard start, so the plan goes straight to the engine:
  // six lines at depth 15 for 2400 Elo.
  auto enginePlan = planBotMove(setUp, fixed(0.3));
  ASSERT_TRUE(enginePlan);
  EXPECT_FALSE(enginePlan->bookUci);
  EXPECT_EQ(enginePlan->ask.depth, 15);
  EXPECT_EQ(enginePlan->ask.multipv, 6);

  // Black to move: candidates are turned to the mover's view; the answer carries the chosen line's value.
  BotMoveRequest black{"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", {"e4"}, {"maia2", 3200, false, "human_balanced"}};
  auto blackPlan = planBotMove(black, fixed(0.999));  // book answers e5 / c5 / c6
  ASSERT_TRUE(blackPlan && blackPlan->bookUci);
  // The plan is built by hand with no book move, so finishBotMove must rank the engine's lines
  // instead of echoing the book's e5, c5 or c6.
  BotPlan enginePath{{black.fen, 15, 6}, std::nullopt, std::nullopt};
  // Scores are from White's side. For Black, c5 is +40 and a6 is -60, a 100 cp gap well outside
  // the 28 cp window at 3200, so c5 wins and keeps its White-view -40.
  analysis::LineAnalysis lines{chess::Color::Black,
                               {{1, -40, std::nullopt, "c7c5", "c5", {"c7c5"}, {"c5"}},
                                {2, 60, std::nullopt, "a7a6", "a6", {"a7a6"}, {"a6"}}}};
  auto chosen = finishBotMove(black, enginePath, lines, fixed(0.5));
  ASSERT_TRUE(chosen);
  EXPECT_EQ(chosen->uci, "c7c5");
  EXPECT_EQ(chosen->evalCpWhite, -40);
  EXPECT_EQ(chosen->source, "style_engine");

  EXPECT_FALSE(finishBotMove(black, enginePath, {chess::Color::Black, {}}, fixed(0.5)));
}

TEST(BotMove, RefusesFinishedOrBrokenPositions) {
  // Black, with the king on h8, has no legal move, so planning refuses with the game-over message
  // rather than asking the engine.
  auto over = planBotMove({"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", {}, {}}, fixed(0.5));
  ASSERT_FALSE(over);
  EXPECT_EQ(over.error(), "La partie est déjà terminée.");
  auto bad = planBotMove({"nope", {}, {}}, fixed(0.5));
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "FEN invalide : nope");
}
