/*
 * Unit tests of the chess rules layer, each building positions from FEN text and comparing results
 * with hand-worked expectations. The cases cover parse errors, legal destination lists including
 * castling targets, promotion detection, captured material and its value difference, insufficient
 * material, and the checkmate and stalemate end states.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/rules.h"

using namespace pawnforge::chess;

namespace {

// Linear search over the origin and target pairs that returns a copy of the first matching
// origin's targets. An origin with no entry gives an empty list, so callers cannot tell a missing
// origin from one with no targets.
std::vector<std::string> destinationsOf(const Destinations& dests, const std::string& from) {
  for (const auto& [origin, targets] : dests)
    if (origin == from) return targets;
  return {};
}

}  // namespace

// The error text is a fixed prefix followed by the input exactly as given. A syntactically valid
// FEN with an empty board is still refused by tryPositionFromFen.
TEST(Rules, PositionFromFenMessagesCarryTheTextAsGiven) {
  auto unreadable = positionFromFen("hello");
  ASSERT_FALSE(unreadable);
  EXPECT_EQ(unreadable.error(), "FEN invalide : hello");
  EXPECT_FALSE(tryPositionFromFen("hello"));
  EXPECT_FALSE(tryPositionFromFen("8/8/8/8/8/8/8/8 w - - 0 1"));
  EXPECT_TRUE(tryPositionFromFen(kStartingFen));
}

TEST(Rules, LegalDestinationsAddTheKingsTwoSquareTargets) {
  auto pos = positionFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1");
  ASSERT_TRUE(pos);
  auto dests = legalDestinations(*pos);
  auto king = destinationsOf(dests, "e1");
  // The list is sorted before comparing, so this check does not rely on the order
  // legalDestinations produces.
  std::sort(king.begin(), king.end());
  // With both castling rights, the king lists c1 and g1 as well as the rook squares a1 and h1,
  // alongside its ordinary steps d1 and f1.
  EXPECT_EQ(king, (std::vector<std::string>{"a1", "c1", "d1", "f1", "g1", "h1"}));

  auto black = positionFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R b kq - 0 1");
  auto blackKing = destinationsOf(legalDestinations(*black), "e8");
  // Black's list is only checked for containing both two-square targets, not for its full
  // contents.
  EXPECT_NE(std::find(blackKing.begin(), blackKing.end(), "c8"), blackKing.end());
  EXPECT_NE(std::find(blackKing.begin(), blackKing.end(), "g8"), blackKing.end());

  auto start = legalDestinations(Position::standard());
  // At the start only pawns and knights can move, so pieces without moves get no entry at all, as
  // the empty e1 result below shows.
  EXPECT_EQ(start.size(), 10u);  // eight pawns and two knights
  // These comparisons are unsorted, so they also fix the order of targets within one origin: f3
  // before h3, and e3 before e4.
  EXPECT_EQ(destinationsOf(start, "g1"), (std::vector<std::string>{"f3", "h3"}));
  EXPECT_EQ(destinationsOf(start, "e2"), (std::vector<std::string>{"e3", "e4"}));
  EXPECT_TRUE(destinationsOf(start, "e1").empty());
}

TEST(Rules, IsPromotionMove) {
  const char* fen = "4k3/P7/8/8/8/8/7p/4K3 w - - 0 1";
  struct Case {
    const char* from;
    const char* to;
    bool expected;
  };
  // Promotion is reported for either colour regardless of who is to move. A non-pawn, an empty
  // origin or a malformed square gives false.
  const Case cases[] = {
      {"a7", "a8", true}, {"h2", "h1", true},  // whichever side is to move
      {"e1", "e2", false},                     // not a pawn
      {"d4", "d5", false},                     // empty origin
      {"a7", "a9", false}, {"z7", "a8", false}, {"", "a8", false},
  };
  for (const auto& c : cases) EXPECT_EQ(isPromotionMove(fen, c.from, c.to), c.expected) << c.from << c.to;
  // An unreadable FEN yields false rather than an error.
  EXPECT_FALSE(isPromotionMove("garbage", "a7", "a8"));
}

TEST(Rules, MaterialBalance) {
  auto start = materialBalance(kStartingFen);
  ASSERT_TRUE(start);
  EXPECT_TRUE(start->capturedByWhite.empty());
  EXPECT_TRUE(start->capturedByBlack.empty());
  EXPECT_EQ(start->netWhite, 0);

  // White lost its queen and promoted a pawn to a queen: only the pawn shows as captured.
  auto promoted = materialBalance("rnbqkbnr/pppppppp/8/8/8/8/1PPPPPPP/RNBQKBNR w KQkq - 0 1");
  ASSERT_TRUE(promoted);
  EXPECT_EQ(promoted->capturedByBlack, std::vector<Role>{Role::Pawn});
  // Only the missing a2 pawn is counted, so White is one point down: netWhite is -1.
  EXPECT_EQ(promoted->netWhite, -1);

  // Lists run queen first, pawn last.
  auto mixed = materialBalance("1nb1kbn1/pppppp2/8/8/8/8/PPPPPPPP/RNB1KBNR w - - 0 1");
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->capturedByWhite, (std::vector<Role>{Role::Queen, Role::Rook, Role::Rook, Role::Pawn, Role::Pawn}));
  EXPECT_EQ(mixed->capturedByBlack, std::vector<Role>{Role::Queen});
  // White captured Q, R, R, P, P = 9 + 5 + 5 + 1 + 1 = 21 and Black captured one queen = 9, so
  // netWhite is 21 - 9 = 12.
  EXPECT_EQ(mixed->netWhite, 12);

  auto bad = materialBalance("nonsense");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "FEN invalide : nonsense");
}

TEST(Rules, InsufficientMaterial) {
  struct Case {
    const char* fen;
    bool insufficient;
  };
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/4KN2 w - - 0 1", true},
      {"4k3/8/8/8/8/8/8/3rKN2 w - - 0 1", false},   // knight against rook
      {"q3k3/8/8/8/8/8/8/4KN2 w - - 0 1", false},   // the queen side has mating material
      {"4k3/8/8/8/8/8/8/2N1KN2 w - - 0 1", false},  // two knights
      {"4k3/8/8/8/8/8/8/2B1KB2 w - - 0 1", false},  // bishops on both colours
      {"4k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},
      {"2b1k3/8/8/8/8/8/8/4KB2 w - - 0 1", true},   // f1 and c8 are both light squares
      {"1b2k3/8/8/8/8/8/8/4KB2 w - - 0 1", false},  // b8 is dark
      {"4k3/8/8/8/8/8/8/4KBn1 w - - 0 1", false},   // a knight on the board
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
  };
  for (const auto& c : cases) {
    auto pos = positionFromFen(c.fen);
    ASSERT_TRUE(pos) << c.fen;
    EXPECT_EQ(pos->isInsufficientMaterial(), c.insufficient) << c.fen;
    // For every case here, isEnd must equal insufficient material or the absence of any legal
    // move.
    EXPECT_EQ(pos->isEnd(), c.insufficient || !pos->hasLegalMove()) << c.fen;
  }
}

TEST(Rules, CheckmateAndStalemate) {
  // White is in check from the h4 queen and has no legal reply.
  auto mate = positionFromFen("rnb1kbnr/pppp1ppp/8/4p3/6Pq/5P2/PPPPP2P/RNBQKBNR w KQkq - 1 3");
  ASSERT_TRUE(mate);
  EXPECT_TRUE(mate->isCheck());
  EXPECT_TRUE(mate->isCheckmate());
  EXPECT_FALSE(mate->isStalemate());
  EXPECT_TRUE(mate->isEnd());

  // Black's king on h8 is not attacked but every square it could move to is covered, and Black has
  // no other piece to move.
  auto stale = positionFromFen("7k/5Q2/6K1/8/8/8/8/8 b - - 0 1");
  ASSERT_TRUE(stale);
  EXPECT_FALSE(stale->isCheck());
  EXPECT_TRUE(stale->isStalemate());
  EXPECT_FALSE(stale->isCheckmate());
  EXPECT_TRUE(stale->isEnd());
}
