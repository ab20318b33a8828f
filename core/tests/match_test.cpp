/*
 * Drives the match layer over a GameTree: each move is given a time in milliseconds, and playMove,
 * takeBack, resign and judgeClock return a new MatchState while changing the tree. Endings (mate,
 * stalemate, material, fivefold repetition, 75 moves, flag, resignation) are read from state.end
 * and its text. Clocks come from startMatch in seconds with an increment; a side's first move is
 * free, and the clock charges the side to move from syncedAt. Once the match is over, every later
 * call leaves the state as it is.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "chess/game_tree.h"
#include "match/game_end.h"
#include "match/match_steps.h"

namespace pawnforge::match {
namespace {

using chess::Color;
using chess::GameTree;

// A tree on a FEN; a bad FEN fails the test but still returns whatever create produced.
GameTree treeOn(std::string_view fen = GameTree::kStartingFenView) {
  auto tree = GameTree::create(fen);
  EXPECT_TRUE(tree.ok()) << fen;
  return std::move(tree).value();
}

// Splits a move list on whitespace; an empty string gives no moves.
std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string word; in >> word;) out.push_back(word);
  return out;
}

// Plays UCI moves one second apart from t = 0 and answers the final state; stops at a refusal.
MatchState playAll(GameTree& tree, MatchState state, const std::string& moves, Millis step = 1000) {
  // The first move is played at one step, so the times run step, 2·step, and so on; a refused move
  // is reported and stops the run.
  Millis now = 0;
  for (const auto& uci : words(moves)) {
    now += step;
    auto played = playMove(tree, state, uci, now);
    EXPECT_NE(played.node, nullptr) << uci;
    state = played.state;
    if (!played.node) break;
  }
  return state;
}

// A null reason means the game must still be going, and then winner and text are not checked.
struct EndingCase {
  const char* name;
  const char* fen;
  const char* moves;
  std::optional<EndReason> reason;
  std::optional<Color> winner;
  const char* text;
};

// One shuffle returns to the start in four plies, so three shuffles show the start position four
// times and four shuffles five times; only the fifth ends the game. A halfmove count of 149 plus
// one quiet move reaches 150 plies and ends it, unless that move mates or is a pawn move.
TEST(MatchEndings, EachEndingWithItsWinnerAndText) {
  const std::string start(GameTree::kStartingFenView);
  const std::string shuffle = "g1f3 g8f6 f3g1 f6g8 ";
  const std::string threeShuffles = shuffle + shuffle + shuffle;
  const std::string fourShuffles = threeShuffles + shuffle;
  const EndingCase cases[] = {
      {"fool's mate", start.c_str(), "f2f3 e7e5 g2g4 d8h4", EndReason::Checkmate, Color::Black,
       "Échec et mat, victoire des Noirs"},
      {"mate by White", start.c_str(), "e2e4 e7e5 f1c4 b8c6 d1h5 g8f6 h5f7", EndReason::Checkmate, Color::White,
       "Échec et mat, victoire des Blancs"},
      {"stalemate", "7k/8/6Q1/8/8/8/8/K7 w - - 0 1", "g6f7", EndReason::Stalemate, std::nullopt, "Pat"},
      {"bare kings after a capture", "8/8/8/8/8/4r3/3K4/7k w - - 0 1", "d2e3", EndReason::Insufficient,
       std::nullopt, "Matériel insuffisant"},
      {"fourth occurrence goes on", start.c_str(), threeShuffles.c_str(), std::nullopt, std::nullopt,
       nullptr},
      {"fifth occurrence ends", start.c_str(), fourShuffles.c_str(),
       EndReason::Repetition, std::nullopt, "Nulle par répétition"},
      {"149 plies go on", "8/8/4k3/8/8/4K3/8/R7 w - - 148 100", "a1a2", std::nullopt, std::nullopt, nullptr},
      {"150 plies end", "8/8/4k3/8/8/4K3/8/R7 w - - 149 100", "a1a2", EndReason::SeventyFiveMoves, std::nullopt,
       "Nulle (règle des 75 coups)"},
      {"a mate on the 150th ply stands", "7k/R7/6K1/8/8/8/8/8 w - - 149 100", "a7a8", EndReason::Checkmate,
       Color::White, "Échec et mat, victoire des Blancs"},
      {"a pawn move resets the count", "8/8/4k3/8/8/4K3/P7/8 w - - 149 100", "a2a3", std::nullopt, std::nullopt,
       nullptr},
  };
  // No clock (0, 0, 0), so time can never end these games.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameTree tree = treeOn(c.fen);
    MatchState state = playAll(tree, startMatch(0, 0, 0), c.moves);
    if (!c.reason) {
      EXPECT_FALSE(state.end);
      continue;
    }
    ASSERT_TRUE(state.end);
    EXPECT_EQ(state.end->reason, *c.reason);
    EXPECT_EQ(state.end->winner, c.winner);
    EXPECT_EQ(resultText(*state.end), c.text);
  }
}

// After e2e4 e7e5 the count starts again: the shuffle brings back the position after e7e5 once, so
// it has been seen twice.
TEST(MatchEndings, RepetitionsCountOnlySinceTheLastIrreversibleMove) {
  GameTree tree = treeOn();
  // The start position twice, then a pawn move; the shuffles after it count afresh.
  playAll(tree, startMatch(0, 0, 0), "g1f3 g8f6 f3g1 f6g8 e2e4 e7e5 g1f3 g8f6 f3g1 f6g8");
  EXPECT_EQ(tree.repetitionCount(), 2);
  // The position after an en-passant chance differs from the same squares without it.
  GameTree ep = treeOn("4k3/8/8/8/5p2/8/4P3/4K3 w - - 0 1");
  playAll(ep, startMatch(0, 0, 0), "e2e4 e8d8 e1d1 d8e8 d1e1");
  EXPECT_EQ(ep.repetitionCount(), 1);
}

// The result is read from the player's side; a game with no winner is a draw for either side.
TEST(MatchEndings, PlayerResultAndReasonNames) {
  const GameEnd win{EndReason::Checkmate, Color::White};
  EXPECT_EQ(playerResult(win, Color::White), "win");
  EXPECT_EQ(playerResult(win, Color::Black), "loss");
  EXPECT_EQ(playerResult(GameEnd{EndReason::Repetition, std::nullopt}, Color::Black), "draw");
  // Every reason's name parses back to the same reason; an unknown name parses to nothing.
  for (auto reason : {EndReason::Checkmate, EndReason::Stalemate, EndReason::Insufficient, EndReason::Repetition,
                      EndReason::SeventyFiveMoves, EndReason::Timeout, EndReason::TimeoutDraw, EndReason::Resign}) {
    EXPECT_EQ(parseReason(reasonName(reason)), reason);
  }
  EXPECT_EQ(reasonName(EndReason::Resign), "resign");
  EXPECT_EQ(reasonName(EndReason::Insufficient), "insufficient");
  EXPECT_FALSE(parseReason("fin"));
}

// White's first move at 5 s costs nothing and still earns the 2 s increment: 180000 + 2000 =
// 182000. Black then runs from 5 s to 12 s: 180000 − 7000 + 2000 = 175000.
TEST(MatchClocks, IncrementAndTheFirstMoveFree) {
  GameTree tree = treeOn();
  MatchState state = startMatch(180, 2, 0);  // Blitz 3+2
  EXPECT_FALSE(runningSide(tree, state));     // nothing runs before the first move
  auto first = playMove(tree, state, "e2e4", 5000);
  ASSERT_NE(first.node, nullptr);
  EXPECT_EQ(first.state.clocks.whiteMs, 182000);
  EXPECT_EQ(first.state.clocks.blackMs, 180000);
  EXPECT_EQ(runningSide(tree, first.state), Color::Black);
  auto reply = playMove(tree, first.state, "e7e5", 12000);  // Black thought 7 s
  EXPECT_EQ(reply.state.clocks.blackMs, 175000);
  EXPECT_EQ(reply.state.clocks.syncedAt, 12000);
  // At 15 s White has run 3 s since syncedAt, so 182000 − 3000 = 179000 while running, and the
  // stored 182000 when not.
  EXPECT_EQ(remaining(reply.state.clocks, Color::White, true, 15000), 179000);
  EXPECT_EQ(remaining(reply.state.clocks, Color::White, false, 15000), 182000);
  EXPECT_EQ(untilFlag(reply.state.clocks, Color::White, 15000), 179000);
}

// Even with ten thousand seconds between moves and a billion milliseconds later, a match without a
// clock never has a running side or a flag.
TEST(MatchClocks, NoClockNeverRunsOrFalls) {
  GameTree tree = treeOn();
  MatchState state = playAll(tree, startMatch(0, 0, 0), "e2e4 e7e5", 10'000'000);
  EXPECT_FALSE(hasClock(state.clocks));
  EXPECT_FALSE(runningSide(tree, state));
  EXPECT_FALSE(judgeClock(tree, state, 1'000'000'000).end);
}

// Times traced: White's first move at 1 s is free, Black runs 1 s to 4 s (57 s left), White runs 4
// s to 10 s (54 s left), and Black then runs from 10 s.
TEST(MatchClocks, TakebackChargesTheRunningSideAndDropsTheLine) {
  GameTree tree = treeOn();
  MatchState state = startMatch(60, 0, 0);
  state = playMove(tree, state, "e2e4", 1000).state;   // White 60 s, Black runs from 1 s
  state = playMove(tree, state, "e7e5", 4000).state;   // Black 57 s, White runs from 4 s
  state = playMove(tree, state, "g1f3", 10000).state;  // White 54 s, Black runs from 10 s
  // Black (the player) takes back at 13 s: its own last move and the bot's reply go.
  MatchState back = takeBack(tree, state, Color::Black, 13000);
  EXPECT_EQ(tree.current().uci, "e2e4");
  EXPECT_TRUE(tree.current().children.empty());
  // Black is charged the 3 s it ran (57 − 3 = 54), and the clock starts again from 13 s.
  EXPECT_EQ(back.clocks.blackMs, 54000);  // charged the 3 s it ran
  EXPECT_EQ(back.clocks.whiteMs, 54000);
  EXPECT_EQ(back.clocks.syncedAt, 13000);
  // White (the player) after the bot's first reply, and at the root: never past the start.
  GameTree short_ = treeOn();
  MatchState s = playAll(short_, startMatch(0, 0, 0), "e2e4");
  takeBack(short_, s, Color::Black, 2000);
  EXPECT_FALSE(short_.current().parentId);
  EXPECT_TRUE(short_.root().children.empty());
  EXPECT_EQ(takeBack(short_, s, Color::Black, 3000), s);  // at the root nothing changes
}

struct FlagCase {
  const char* name;
  const char* fen;
  EndReason reason;
  std::optional<Color> winner;
  const char* text;
};

// White has 30 s. Its first move at 1 s is free and Black moves at 2 s, so White runs from 2 s and
// falls at 32 s. Whether it is a loss or a draw depends on whether Black could still mate: a queen
// or a pawn wins, a bare king or a lone knight gives a draw.
TEST(MatchClocks, TheFlagWithAndWithoutMatingMaterial) {
  const FlagCase cases[] = {
      {"the other side has a queen", "4k3/8/8/8/8/8/3q4/4K3 w - - 0 1", EndReason::Timeout, Color::Black,
       "Temps écoulé, victoire des Noirs"},
      {"a bare king cannot win", "4k3/8/8/8/8/8/3Q4/4K3 w - - 0 1", EndReason::TimeoutDraw, std::nullopt,
       "Temps écoulé, match nul"},
      {"a lone knight cannot win", "4k3/8/5n2/8/8/8/3Q4/4K3 w - - 0 1", EndReason::TimeoutDraw, std::nullopt,
       "Temps écoulé, match nul"},
      {"a pawn can still win", "4k3/8/8/8/8/3p4/3Q4/4K3 w - - 0 1", EndReason::Timeout, Color::Black,
       "Temps écoulé, victoire des Noirs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    GameTree tree = treeOn(c.fen);
    // One move each so White's clock runs, then White runs out.
    MatchState state = startMatch(30, 0, 0);
    state = playMove(tree, state, "e1f1", 1000).state;
    state = playMove(tree, state, "e8f8", 2000).state;
    // One millisecond before the flag, the clock has not yet ended the game.
    EXPECT_FALSE(judgeClock(tree, state, 31999).end);
    // A move arriving at the flag time is refused and leaves the tree where it was; the state is
    // what judgeClock gives for that same moment, with White's clock at zero.
    auto late = playMove(tree, state, "f1e1", 32000);  // the move arrives after the flag fell
    EXPECT_EQ(late.node, nullptr);
    EXPECT_EQ(tree.current().uci, "e8f8");
    ASSERT_TRUE(late.state.end);
    EXPECT_EQ(late.state.end->reason, c.reason);
    EXPECT_EQ(late.state.end->winner, c.winner);
    EXPECT_EQ(resultText(*late.state.end), c.text);
    EXPECT_EQ(late.state.clocks.whiteMs, 0);
    EXPECT_EQ(late.state, judgeClock(tree, state, 32000));
    EXPECT_FALSE(runningSide(tree, late.state));
  }
}

// In a set-up position with Black to move, Black's first move at 9 s is free and earns 5 s: 10000
// + 5000 = 15000.
TEST(MatchSteps, ASetUpPositionRefusalsAndResignation) {
  // Black to move first in a set-up position: its first move is free, White's clock then runs.
  GameTree tree = treeOn("4k3/8/8/8/8/8/4P3/4K3 b - - 0 1");
  MatchState state = startMatch(10, 5, 0);
  auto first = playMove(tree, state, "e8d7", 9000);
  ASSERT_NE(first.node, nullptr);
  EXPECT_EQ(first.state.clocks.blackMs, 15000);
  EXPECT_EQ(runningSide(tree, first.state), Color::White);
  // An illegal move changes nothing.
  auto illegal = playMove(tree, first.state, "e2e5", 9500);
  EXPECT_EQ(illegal.node, nullptr);
  EXPECT_EQ(illegal.state, first.state);
  // Resignation stops the clocks; nothing is played or taken back afterwards.
  MatchState resigned = resign(tree, first.state, Color::White, 12000);
  ASSERT_TRUE(resigned.end);
  EXPECT_EQ(resultText(*resigned.end), "Abandon");
  EXPECT_EQ(resigned.end->winner, Color::Black);
  EXPECT_EQ(resigned.clocks.whiteMs, 7000);
  // After the end, a move, a takeback or another resignation each leaves the state as it is.
  EXPECT_EQ(playMove(tree, resigned, "e2e4", 13000).node, nullptr);
  EXPECT_EQ(takeBack(tree, resigned, Color::White, 13000), resigned);
  EXPECT_EQ(resign(tree, resigned, Color::Black, 14000), resigned);
}

}  // namespace
}  // namespace pawnforge::match
