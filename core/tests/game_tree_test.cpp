/*
 * Exercises GameTree, a move tree whose nodes carry string ids ("root", then "n1", "n2" from one
 * counter), the SAN, UCI and FEN of each move, and ordered child lists whose first entry forms the
 * main line. A cursor marks the current node: playSan and playUci move it to a new or reused
 * child, while goBack, goForward, goToEnd and selectNode move it without changing the tree. toPgn
 * writes the main line with parenthesised variations, and loadPgnMoves plays a game's main line
 * back in. The tests also check id allocation, move normalisation, status flags, copies,
 * setChildren validation and inputs far too long or deep for recursion.
 */
#include "chess/game_tree.h"

#include "chess/fen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace pawnforge::chess {
namespace {

constexpr std::string_view kStart = GameTree::kStartingFenView;

// EXPECT is used instead of ASSERT because gtest's ASSERT macros need a function that returns
// void.
GameTree newTree(std::string_view fen = kStart) {
  auto tree = GameTree::create(fen);
  EXPECT_TRUE(tree.ok()) << fen;
  return std::move(tree).value();
}

// Plays SAN moves from the cursor; fails the test on the first one that does not play.
void play(GameTree& tree, const std::vector<const char*>& moves) {
  // A fatal failure here ends only this helper; the calling test keeps running with a shorter
  // line.
  for (const char* san : moves) ASSERT_NE(tree.playSan(san), nullptr) << san;
}

std::vector<std::string> sans(const std::vector<const GameNode*>& nodes) {
  std::vector<std::string> out;
  // The root has no SAN, so it would show as "?".
  for (const GameNode* n : nodes) out.push_back(n->san.value_or("?"));
  return out;
}

// The counter starts at 1, so the first move becomes n1. A standard root writes no tags and bare
// "*".
TEST(GameTree, NewTreeHasOnlyTheRoot) {
  GameTree tree = newTree();
  EXPECT_EQ(tree.nodes().size(), 1u);
  const GameNode& root = tree.root();
  EXPECT_EQ(root.id, "root");
  EXPECT_FALSE(root.parentId);
  EXPECT_EQ(root.ply, 0);
  EXPECT_FALSE(root.san);
  EXPECT_FALSE(root.uci);
  EXPECT_EQ(root.fen, kStart);
  EXPECT_EQ(tree.currentId(), "root");
  EXPECT_EQ(tree.nextSeq(), 1);
  EXPECT_EQ(tree.toPgn(), "*");
  EXPECT_TRUE(tree.getPathToCurrent().empty());
  EXPECT_TRUE(tree.getMainlineNodes().empty());
}

// A non-standard root writes SetUp and FEN tags even with no moves. Loading that text into a fresh
// tree adopts the tagged position as the root.
TEST(GameTree, SetUpRootWithoutMovesKeepsItsPositionInPgn) {
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  GameTree tree = *GameTree::create(fen);
  const std::string pgn = tree.toPgn();
  EXPECT_EQ(pgn, "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n\n*");
  GameTree reloaded = newTree();
  ASSERT_TRUE(reloaded.loadPgnMoves(pgn).ok());
  EXPECT_EQ(reloaded.root().fen, fen);
}

TEST(GameTree, CreateRejectsBadFenWithItsMessage) {
  auto unreadable = GameTree::create("hello");
  ASSERT_FALSE(unreadable.ok());
  EXPECT_EQ(unreadable.error(), "FEN invalide : hello");
  auto illegal = GameTree::create("8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_FALSE(illegal.ok());
  EXPECT_EQ(illegal.error(), "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1");
}

// Replaying a move that already exists below the cursor returns that child, whether it comes as
// UCI or SAN. No node is added and the counter stays at 2.
TEST(GameTree, SameMoveTwiceReusesTheChild) {
  GameTree tree = newTree();
  const GameNode* first = tree.playUci("e2e4");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, "n1");
  EXPECT_EQ(first->parentId, "root");
  EXPECT_EQ(first->ply, 1);
  EXPECT_EQ(first->san, "e4");
  EXPECT_EQ(first->fen, "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
  tree.goToStart();
  const GameNode* again = tree.playUci("e2e4");
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->id, "n1");
  tree.goToStart();
  EXPECT_EQ(tree.playSan("e4")->id, "n1");
  EXPECT_EQ(tree.nodes().size(), 2u);
  EXPECT_EQ(tree.nextSeq(), 2);
}

// Ids come from one tree-wide counter, not from the parent: d4 from the root gets n3 because e4
// and e5 took n1 and n2.
TEST(GameTree, VariationsAndNavigation) {
  GameTree tree = newTree();
  tree.playUci("e2e4");
  tree.playUci("e7e5");
  tree.goToStart();
  const GameNode* d4 = tree.playUci("d2d4");
  ASSERT_NE(d4, nullptr);
  EXPECT_EQ(d4->id, "n3");
  EXPECT_EQ(tree.root().children, (std::vector<std::string>{"n1", "n3"}));

  tree.goToStart();
  // goForward(i) picks child i. An index past the end or negative leaves the cursor in place, and
  // goToEnd follows first children down to a leaf.
  EXPECT_EQ(tree.goForward().id, "n1");
  tree.goBack();
  EXPECT_EQ(tree.goForward(1).id, "n3");
  EXPECT_EQ(tree.goForward(0).id, "n3");  // a leaf stays
  tree.goToStart();
  EXPECT_EQ(tree.goForward(2).id, "root");
  EXPECT_EQ(tree.goForward(-1).id, "root");
  EXPECT_EQ(tree.goBack().id, "root");  // the root stays
  EXPECT_EQ(tree.goToEnd().id, "n2");
  EXPECT_EQ(sans(tree.getMainlineNodes()), (std::vector<std::string>{"e4", "e5"}));
  EXPECT_EQ(sans(tree.getPathToCurrent()), (std::vector<std::string>{"e4", "e5"}));

  // A failed selectNode leaves the cursor where it was. The path to the cursor excludes the root,
  // so it holds only d4.
  EXPECT_TRUE(tree.selectNode("n3"));
  EXPECT_FALSE(tree.selectNode("n99"));
  EXPECT_EQ(tree.currentId(), "n3");
  EXPECT_EQ(sans(tree.getPathToCurrent()), std::vector<std::string>{"d4"});
}

TEST(GameTree, PlaySanCleansAnnotationsAndRefusesNonMoves) {
  GameTree tree = newTree();
  // Surrounding blanks and annotation marks like "!?" are stripped before the move is matched, and
  // the stored SAN is the clean form.
  const GameNode* nf3 = tree.playSan("  Nf3!? ");
  ASSERT_NE(nf3, nullptr);
  EXPECT_EQ(nf3->san, "Nf3");
  EXPECT_EQ(nf3->uci, "g1f3");
  // Black is to move after Nf3, so every entry is either unreadable or illegal; none moves the
  // cursor off n1.
  for (const char* bad : {"", "Ke2", "Nf9", "O-O", "e4e5", "xyz", "e4"}) {
    EXPECT_EQ(tree.playSan(bad), nullptr) << bad;
    EXPECT_EQ(tree.currentId(), "n1") << bad;
  }

  GameTree mate = newTree();
  play(mate, {"e4", "g5?", "d4", "f5??"});
  const GameNode* check = mate.playSan("Qh5+!");  // a check mark followed by an annotation
  ASSERT_NE(check, nullptr);
  // The stored SAN is regenerated from the position: the typed "+" becomes "#" because Qh5 mates.
  EXPECT_EQ(check->san, "Qh5#");
  EXPECT_TRUE(check->isCheck);
  EXPECT_TRUE(mate.getStatus().isCheckmate);
}

TEST(GameTree, PlayUciRefusesUnreadableAndIllegalMoves) {
  GameTree tree = newTree();
  // Uppercase squares, a trailing extra character, a non-move and a Black move with White to play
  // are all refused, and nothing is added.
  for (const char* bad : {"", "e2e5", "E2E4", "e2e4qq", "e1e2", "a7a6"}) {
    EXPECT_EQ(tree.playUci(bad), nullptr) << bad;
  }
  EXPECT_EQ(tree.currentId(), "root");
  EXPECT_EQ(tree.nodes().size(), 1u);
}

TEST(GameTree, MoveFlags) {
  GameTree tree = newTree();
  play(tree, {"e4", "d5"});
  const GameNode* check = tree.playSan("Bb5+");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isCheck);
  EXPECT_FALSE(check->isCapture);
  play(tree, {"c6"});
  const GameNode* capture = tree.playSan("exd5");
  ASSERT_NE(capture, nullptr);
  EXPECT_TRUE(capture->isCapture);
  EXPECT_FALSE(capture->isCheck);
  EXPECT_FALSE(capture->isCastle);
}

// Castling arrives as e1g1 from the board or the engine and as e1h1 from SAN: one child.
TEST(GameTree, CastlingFormsShareOneChild) {
  GameTree tree = newTree("r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1");
  const GameNode* kingside = tree.playUci("e1g1");
  ASSERT_NE(kingside, nullptr);
  EXPECT_EQ(kingside->uci, "e1g1");
  EXPECT_EQ(kingside->san, "O-O");
  EXPECT_TRUE(kingside->isCastle);
  tree.goToStart();
  EXPECT_EQ(tree.playUci("e1h1"), kingside);
  tree.goToStart();
  EXPECT_EQ(tree.playSan("O-O"), kingside);
  EXPECT_EQ(kingside->uci, "e1g1");  // stored as first entered

  tree.goToStart();
  const GameNode* queenside = tree.playSan("O-O-O");
  ASSERT_NE(queenside, nullptr);
  // When SAN creates a castling node, its UCI is stored in king-to-rook form, e1a1 here.
  EXPECT_EQ(queenside->uci, "e1a1");
  EXPECT_EQ(queenside->san, "O-O-O");
  tree.goToStart();
  EXPECT_EQ(tree.playUci("e1c1"), queenside);
  EXPECT_EQ(tree.root().children.size(), 2u);
  EXPECT_EQ(tree.nodes().size(), 3u);

  // Black castles the same way (after O-O-O, no white rook eyes f8).
  tree.selectNode(queenside->id);
  const GameNode* black = tree.playSan("O-O");
  ASSERT_NE(black, nullptr);
  EXPECT_EQ(black->uci, "e8h8");
  tree.goBack();
  // The king's two-square form finds the node that SAN created as e8h8.
  EXPECT_EQ(tree.playUci("e8g8"), black);
}

TEST(GameTree, PromotionIsStoredLowerCase) {
  GameTree tree = newTree("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  // A promotion without a piece letter is refused. An uppercase piece letter is accepted and
  // stored lowercase, although uppercase squares are refused.
  EXPECT_EQ(tree.playUci("e7e8"), nullptr);
  const GameNode* promotion = tree.playUci("e7e8Q");
  ASSERT_NE(promotion, nullptr);
  EXPECT_EQ(promotion->uci, "e7e8q");
  EXPECT_EQ(promotion->san, "e8=Q");
  tree.goToStart();
  EXPECT_EQ(tree.playSan("e8=Q"), promotion);
  tree.goToStart();
  const GameNode* knight = tree.playSan("e8=N");
  ASSERT_NE(knight, nullptr);
  EXPECT_EQ(knight->uci, "e7e8n");
}

// King and knight against king counts as insufficient material and ends the game. The last row has
// Black not in check with a legal king move, so it is not over.
TEST(GameTree, StatusOfTheCurrentPosition) {
  struct Case {
    const char* fen;
    Color turn;
    bool check, mate, stalemate, insufficient, over;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", Color::White, false, false, false, false,
       false},
      {"r1bqkb1r/pppp1Qpp/2n2n2/4p3/2B1P3/8/PPPP1PPP/RNB1K1NR b KQkq - 0 4", Color::Black, true, true, false,
       false, true},
      {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", Color::Black, false, false, true, false, true},
      {"8/8/8/4k3/8/8/8/4KN2 w - - 0 1", Color::White, false, false, false, true, true},
      {"4k3/8/8/8/8/8/8/4K2R b K - 0 1", Color::Black, false, false, false, false, false},
  };
  for (const auto& c : cases) {
    GameTree tree = newTree(c.fen);
    const GameStatus status = tree.getStatus();
    EXPECT_EQ(status.turn, c.turn) << c.fen;
    EXPECT_EQ(tree.turn(), c.turn) << c.fen;
    EXPECT_EQ(status.isCheck, c.check) << c.fen;
    EXPECT_EQ(status.isCheckmate, c.mate) << c.fen;
    EXPECT_EQ(status.isStalemate, c.stalemate) << c.fen;
    EXPECT_EQ(status.isInsufficientMaterial, c.insufficient) << c.fen;
    EXPECT_EQ(status.isGameOver, c.over) << c.fen;
  }
}

// Destinations are grouped by origin square for the side to move: 8 pawns and 2 knights give 10
// entries at the start.
TEST(GameTree, LegalDestinationsFollowTheCursor) {
  GameTree tree = newTree();
  auto dests = tree.getLegalDests();
  EXPECT_EQ(dests.size(), 10u);
  EXPECT_NE(std::find(dests.begin(), dests.end(),
                      std::pair<std::string, std::vector<std::string>>{"g1", {"f3", "h3"}}),
            dests.end());
  tree.playUci("e2e4");
  dests = tree.getLegalDests();
  EXPECT_EQ(dests.front().first, "a7");
}

// A move keeps the position it leaves for the next one; that position must be the one its FEN
// sets up, whatever the move did (en passant, castling, promotion) and wherever the cursor went.
TEST(GameTree, ThePositionKeptAfterAMoveIsTheOneItsFenSetsUp) {
  // Compares the position the tree keeps after the cursor move with one freshly parsed from the
  // node's FEN. It checks the written FEN, the legal move count, the playable en-passant square
  // and check.
  auto expectSame = [](const GameTree& tree, const std::string& context) {
    auto kept = tree.currentPosition();
    auto parsed = positionFromFen(tree.current().fen);
    ASSERT_TRUE(kept.ok() && parsed.ok()) << context;
    EXPECT_EQ(writeFen(*kept), tree.current().fen) << context;
    EXPECT_EQ(kept->countLegalMoves(), parsed->countLegalMoves()) << context;
    EXPECT_EQ(kept->legalEpSquare(), parsed->legalEpSquare()) << context;
    EXPECT_EQ(kept->isCheck(), parsed->isCheck()) << context;
  };
  struct Line {
    const char* fen;
    std::vector<const char*> moves;
  };
  // The first line passes through a double pawn push, an en-passant capture and castling on both
  // sides. The second has queenside castling, a promotion that captures, the recapture of the new
  // queen and a king move after castling.
  const Line lines[] = {
      {kStart.data(), {"e2e4", "g8f6", "e4e5", "d7d5", "e5d6", "e7d6", "g1f3", "f8e7", "f1c4", "e8g8", "e1g1"}},
      {"r3k2r/1P6/8/8/8/8/8/R3K2R w KQkq - 0 1", {"e1c1", "e8g8", "b7a8q", "f8a8", "c1b1"}},
  };
  for (const auto& line : lines) {
    GameTree tree = newTree(line.fen);
    for (const char* uci : line.moves) {
      ASSERT_NE(tree.playUci(uci), nullptr) << uci;
      expectSame(tree, uci);
    }
    // Elsewhere in the tree the kept position no longer applies; a variation keeps its own.
    tree.goBack();
    tree.goBack();
    expectSame(tree, "two moves back");
    // The pawn push for the side to move starts a variation. If it is not legal it returns null
    // and the check is skipped.
    const GameNode* other = tree.playUci(tree.current().fen.find(" w ") != std::string::npos ? "a2a3" : "a7a6");
    if (other) expectSame(tree, "variation");
    tree.goToEnd();
    expectSame(tree, "end of the main line");
  }
}

// The bot match drops the continuation of the current node; ids are never reused.
TEST(GameTree, EmptiedChildrenEndTheMainLineAndIdsContinue) {
  GameTree tree = newTree();
  play(tree, {"e4", "e5", "Nf3"});
  ASSERT_TRUE(tree.selectNode("n2"));
  // Emptying n2's children ends the main line at e5. The dropped n3 stays reachable through
  // getNode.
  ASSERT_TRUE(tree.setChildren("n2", {}));
  EXPECT_EQ(sans(tree.getMainlineNodes()), (std::vector<std::string>{"e4", "e5"}));
  EXPECT_EQ(tree.goToEnd().id, "n2");
  const GameNode* again = tree.playSan("Nf3");
  ASSERT_NE(again, nullptr);
  // Replaying Nf3 does not revive n3. It takes the next id, n4, and the counter moves on to 5.
  EXPECT_EQ(again->id, "n4");
  EXPECT_NE(tree.getNode("n3"), nullptr);  // dropped nodes stay in the node set
  EXPECT_EQ(tree.nextSeq(), 5);
}

// Nodes are found by their ids' numbers: a copy must find its own nodes, never the original's,
// and only exact ids name a node.
TEST(GameTree, CopiesFindTheirOwnNodesAndOnlyExactIds) {
  GameTree original = newTree();
  ASSERT_TRUE(original.playUci("e2e4"));
  ASSERT_TRUE(original.playUci("e7e5"));
  // After the copy, playing in it leaves the original untouched, and each tree returns its own
  // node objects for the same id.
  GameTree copy = original;
  ASSERT_TRUE(copy.playUci("g1f3"));
  EXPECT_EQ(original.current().san, "e5");
  EXPECT_EQ(copy.current().san, "Nf3");
  EXPECT_EQ(copy.getPathToCurrent().size(), 3u);
  EXPECT_NE(copy.getNode("n1"), original.getNode("n1"));
  original = copy;
  EXPECT_EQ(original.current().san, "Nf3");
  EXPECT_NE(original.getNode("n3"), copy.getNode("n3"));
  // Only exact id strings match: a leading zero, n0, a bare prefix, uppercase, a trailing blank, a
  // suffix after root, or an unused number all return null.
  for (const char* id : {"n01", "n0", "n", "N1", "n1 ", "root2", "n99"}) EXPECT_EQ(copy.getNode(id), nullptr) << id;
  EXPECT_EQ(copy.getNode("root")->id, "root");
  GameTree moved = std::move(copy);
  EXPECT_EQ(moved.getPathToCurrent().back()->san, "Nf3");
}

TEST(GameTree, SetChildrenKeepsTheTreeATree) {
  GameTree tree = newTree();
  play(tree, {"e4", "e5"});
  tree.goToStart();
  play(tree, {"d4"});
  EXPECT_FALSE(tree.setChildren("n9", {}));
  // setChildren refuses an unknown parent, ids that are not already that node's children, and
  // duplicates, and then leaves the list as it was. Reordering the existing children is accepted
  // and changes the main line.
  EXPECT_FALSE(tree.setChildren("n2", {"root"}));  // would make a cycle
  EXPECT_FALSE(tree.setChildren("root", {"n2"}));  // not a child of the root
  EXPECT_FALSE(tree.setChildren("root", {"n1", "n1"}));
  EXPECT_EQ(tree.root().children, (std::vector<std::string>{"n1", "n3"}));
  EXPECT_TRUE(tree.setChildren("root", {"n3", "n1"}));
  EXPECT_EQ(sans(tree.getMainlineNodes()), std::vector<std::string>{"d4"});
}

TEST(GameTreeLoad, PlaysTheMainLineUpToTheFirstIllegalMove) {
  GameTree tree = newTree();
  // The second 3. Nf3 is illegal because the g-knight already stands on f3. Loading stops there
  // and returns the 4 moves played, with the cursor on the last of them.
  auto played = tree.loadPgnMoves("[Event \"x\"]\n1. e4 e5 2. Nf3 Nc6 3. Nf3 a6 *");
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(*played, 4);
  EXPECT_EQ(tree.current().san, "Nc6");
  EXPECT_EQ(tree.current().ply, 4);
}

TEST(GameTreeLoad, TextWithoutGameChangesNothing) {
  GameTree tree = newTree();
  // Empty text, blanks or a lone comment play nothing and add no node.
  for (const char* text : {"", "  \n", "{just a comment}"}) {
    auto played = tree.loadPgnMoves(text);
    ASSERT_TRUE(played.ok());
    EXPECT_EQ(*played, 0);
  }
  EXPECT_EQ(tree.nodes().size(), 1u);
}

TEST(GameTreeLoad, ReadsOnlyTheFirstGame) {
  GameTree tree = newTree();
  // The second game after the first result marker is ignored.
  EXPECT_EQ(*tree.loadPgnMoves("1. e4 e5 *\n\n1. d4 d5 2. c4 *"), 2);
  EXPECT_EQ(sans(tree.getMainlineNodes()), (std::vector<std::string>{"e4", "e5"}));
}

TEST(GameTreeLoad, FenTagSetsTheRootOfAFreshTree) {
  GameTree tree = newTree();
  const std::string fen = "4k3/8/8/8/8/8/4P3/4K3 w - - 0 1";
  auto played = tree.loadPgnMoves("[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n\n1. e4 Kd7 *");
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(*played, 2);
  EXPECT_EQ(tree.root().fen, fen);
  EXPECT_EQ(tree.toPgn(), "[SetUp \"1\"]\n[FEN \"" + fen + "\"]\n\n1. e4 Kd7 *");
}

TEST(GameTreeLoad, IllegalFenTagFailsAndChangesNothing) {
  GameTree tree = newTree();
  // An illegal FEN tag fails with the position error and leaves the root, nodes and cursor
  // unchanged.
  auto played = tree.loadPgnMoves("[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n1. e4 *");
  ASSERT_FALSE(played.ok());
  EXPECT_EQ(played.error(), "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1");
  EXPECT_EQ(tree.root().fen, kStart);
  EXPECT_EQ(tree.nodes().size(), 1u);
  EXPECT_EQ(tree.currentId(), "root");
}

TEST(GameTreeLoad, FenTagIgnoredWhenUnreadableOrTheTreeHasMoves) {
  GameTree unreadable = newTree();
  // An unreadable FEN tag is ignored, and the move plays from the standard start.
  EXPECT_EQ(*unreadable.loadPgnMoves("[FEN \"hello\"]\n1. e4 *"), 1);
  EXPECT_EQ(unreadable.root().fen, kStart);

  GameTree withMoves = newTree();
  play(withMoves, {"e4"});
  // Once the tree has moves the FEN tag is ignored, and the loaded 1... e5 follows the existing
  // e4.
  EXPECT_EQ(*withMoves.loadPgnMoves("[FEN \"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1\"]\n1... e5 *"), 1);
  EXPECT_EQ(withMoves.root().fen, kStart);
  EXPECT_EQ(sans(withMoves.getMainlineNodes()), (std::vector<std::string>{"e4", "e5"}));
}

TEST(GameTreePgn, WritesVariations) {
  // 1. e4 e5 2. Nf3, with 1... c5 2. Nf3 after 1. e4.
  GameTree first = newTree();
  play(first, {"e4", "e5", "Nf3"});
  first.selectNode("n1");
  play(first, {"c5", "Nf3"});
  // A variation is written right after the main move it stands beside. A Black move opening a
  // variation is numbered "1...".
  EXPECT_EQ(first.toPgn(), "1. e4 e5 (1... c5 2. Nf3) 2. Nf3 *");

  // 1. e4 e5, with 1. d4 d5 from the root.
  GameTree second = newTree();
  play(second, {"e4", "e5"});
  second.goToStart();
  play(second, {"d4", "d5"});
  // The main line resumes after a variation with the move number repeated, as "1... e5".
  EXPECT_EQ(second.toPgn(), "1. e4 (1. d4 d5) 1... e5 *");

  // 1. e4 e5 2. Nf3 Nc6, with 2. Nc3 Nf6 after 1... e5 and 2... Nc6 after 2. Nc3.
  GameTree third = newTree();
  play(third, {"e4", "e5", "Nf3", "Nc6"});
  third.selectNode("n2");
  play(third, {"Nc3", "Nf6"});
  third.goBack();
  play(third, {"Nc6"});
  EXPECT_EQ(third.toPgn(), "1. e4 e5 2. Nf3 (2. Nc3 Nf6 (2... Nc6)) 2... Nc6 *");
}

TEST(GameTreePgn, NumbersFollowASetUpRoot) {
  struct Case {
    const char* fen;
    std::vector<const char*> moves;
    const char* movetext;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12",
       {"Nf6", "Nc3", "e5"},
       "12... Nf6 13. Nc3 e5 *"},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 3 5", {"e4", "Kd7", "e5"}, "5. e4 Kd7 6. e5 *"},
      {"4k3/8/8/8/8/8/4P3/4K3 b - - 0 1", {"Kd7", "e4"}, "1... Kd7 2. e4 *"},
  };
  for (const auto& c : cases) {
    GameTree tree = newTree(c.fen);
    play(tree, c.moves);
    // Move numbers start from the root FEN's move number and side to move, so Black to move at 12
    // begins with "12...".
    EXPECT_EQ(tree.toPgn(), std::string("[SetUp \"1\"]\n[FEN \"") + c.fen + "\"]\n\n" + c.movetext);
  }

  // A variation on Black's first move is numbered from the root as well.
  GameTree tree = newTree(cases[0].fen);
  play(tree, {"Nf6"});
  tree.goToStart();
  play(tree, {"e5"});
  // The text after the blank line is the movetext without tags.
  EXPECT_EQ(tree.toPgn().substr(tree.toPgn().find("\n\n") + 2), "12... Nf6 (12... e5) *");
}

// Adds a variation (one move and its first reply) beside the main continuation of a node.
void addVariationAt(GameTree& tree, const std::string& parentId) {
  ASSERT_TRUE(tree.selectNode(parentId));
  const std::string mainChild = tree.current().children.front();
  for (const auto& [from, targets] : tree.getLegalDests()) {
    for (const auto& to : targets) {
      const GameNode* n = tree.playUci(from + to);
      if (n && n->id != mainChild) {
        const auto replies = tree.getLegalDests();
        if (!replies.empty()) tree.playUci(replies.front().first + replies.front().second.front());
        return;
      }
      tree.selectNode(parentId);
    }
  }
  FAIL() << "no second move at " << parentId;
}

// What the tree writes loads back into the same main line, set-up roots included.
TEST(GameTreePgn, RoundTrip) {
  struct Case {
    const char* fen;
    std::vector<const char*> mainLine;
  };
  const Case cases[] = {
      {GameTree::kStartingFenView.data(),
       {"e4", "e5", "Nf3", "Nc6", "Bb5", "a6", "O-O", "Nf6", "Re1", "Be7"}},
      {"r3k2r/pP6/8/8/8/8/8/R3K2R w KQkq - 0 1", {"O-O-O", "O-O", "bxa8=Q", "Rxa8"}},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 12", {"Nf6", "e5", "d5", "exd6"}},
  };
  for (const auto& c : cases) {
    GameTree tree = newTree(c.fen);
    play(tree, c.mainLine);
    const auto mainLine = tree.getMainlineNodes();
    addVariationAt(tree, "root");
    addVariationAt(tree, mainLine[0]->id);
    addVariationAt(tree, mainLine[2]->id);
    const std::string pgn = tree.toPgn();
    // Three added variations give three opening parentheses.
    EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '('), 3) << pgn;

    GameTree loaded = newTree();
    auto played = loaded.loadPgnMoves(pgn);
    ASSERT_TRUE(played.ok()) << pgn;
    // The count returned covers only main-line moves; variation moves are not counted.
    EXPECT_EQ(*played, static_cast<int>(c.mainLine.size())) << pgn;
    EXPECT_EQ(loaded.root().fen, tree.root().fen);
    EXPECT_EQ(sans(loaded.getMainlineNodes()), sans(mainLine)) << pgn;
  }
}

// Knights shuffling, the g-knights on the main line and the b-knights in variations.
constexpr const char* kWhiteMain = "g1f3";
// The g-knights stay on the main line while the b-knights shuffle through the variations.
constexpr const char* kBlackMain = "g8f6";
constexpr const char* kVariationCycle[] = {"b1c3", "b8c6", "c3b1", "c6b8"};

TEST(GameTreePgn, LongGameLoadsAndWritesBack) {
  const char* cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string pgn;
  // 20000 plies of knight shuffling, numbered before each White move. The writer must reproduce
  // this exact spacing for the final equality to hold.
  for (int ply = 0; ply < 20000; ++ply) {
    if (ply % 2 == 0) pgn += std::to_string(ply / 2 + 1) + ". ";
    pgn += cycle[ply % 4];
    pgn += ' ';
  }
  pgn += '*';
  GameTree tree = newTree();
  auto played = tree.loadPgnMoves(pgn);
  ASSERT_TRUE(played.ok());
  EXPECT_EQ(*played, 20000);
  EXPECT_EQ(tree.current().ply, 20000);
  EXPECT_EQ(tree.getPathToCurrent().size(), 20000u);
  EXPECT_EQ(tree.toPgn(), pgn);
}

TEST(GameTreePgn, DeeplyNestedVariationsDoNotExhaustTheStack) {
  constexpr int kDepth = 100000;
  GameTree tree = newTree();
  // Each level plays the main move, steps back and plays a variation move. The cursor stays in
  // that variation, so the next level nests one parenthesis deeper.
  for (int level = 0; level < kDepth; ++level) {
    ASSERT_NE(tree.playUci(level % 2 == 0 ? kWhiteMain : kBlackMain), nullptr);
    tree.goBack();
    ASSERT_NE(tree.playUci(kVariationCycle[level % 4]), nullptr);  // the cursor stays in the variation
  }
  const std::string pgn = tree.toPgn();
  EXPECT_EQ(std::count(pgn.begin(), pgn.end(), '('), kDepth);
  EXPECT_EQ(std::count(pgn.begin(), pgn.end(), ')'), kDepth);
  EXPECT_TRUE(pgn.starts_with("1. Nf3 (1. Nc3 Nf6 (1... Nc6 2. Nf3 (2. Nb1 Nf6 (2... Nb8"));
  EXPECT_TRUE(pgn.ends_with(")))) *"));

  GameTree loaded = newTree();
  // Every move after 1. Nf3 lies inside a variation, so loading plays just that one main-line
  // move.
  EXPECT_EQ(*loaded.loadPgnMoves(pgn), 1);
}

}  // namespace
}  // namespace pawnforge::chess
