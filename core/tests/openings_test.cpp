/*
 * Checks the opening table and the two lookups built on it. Each row of openingTable() must replay
 * move by move through a fresh GameTree and come back with the same SAN text. identifyOpening must
 * answer with the row whose move list is the longest prefix of the given moves.
 * identifyOpeningFromRoot must answer only when isStandardStart accepts the root FEN.
 */
#include "chess/openings.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "chess/game_tree.h"

namespace pawnforge::chess {
namespace {

// Splits on any run of whitespace through stream extraction, so "g3 e5 Nf3" gives three tokens and
// an empty string gives an empty vector.
std::vector<std::string> split(const std::string& moves) {
  std::istringstream in(moves);
  std::vector<std::string> out;
  for (std::string san; in >> san;) out.push_back(san);
  return out;
}

// Pins the row count and a few fixed indices, so inserting, removing or reordering a row changes
// what this expects.
TEST(OpeningTable, HasTheFortyFiveRowsInOrder) {
  const auto& table = openingTable();
  ASSERT_EQ(table.size(), 45u);
  EXPECT_EQ(table.front().eco, "B00");
  EXPECT_EQ(table.front().name, "Ouverture du Pion Roi");
  EXPECT_EQ(table[12].name, "Espagnole : Variante d'Échange");
  EXPECT_EQ(table[15].name, "Gambit du Centre / Danois");
  EXPECT_EQ(table[39].name, "Contre-Gambit Albin");
  EXPECT_EQ(table.back().eco, "A04");
  EXPECT_EQ(table.back().name, "Ouverture Réti");
}

// Every row is a legal line from the initial position, written exactly as the tree writes SAN,
// and no two rows share a move list: a typo in the table would silently never match.
TEST(OpeningTable, RowsAreDistinctLegalLines) {
  // The set is keyed by the whole move list; insert(...).second is false when a second row repeats
  // a line already seen.
  std::set<std::vector<std::string_view>> lines;
  for (const auto& row : openingTable()) {
    EXPECT_EQ(row.eco.size(), 3u);
    EXPECT_TRUE(row.eco[0] >= 'A' && row.eco[0] <= 'E') << row.eco;
    EXPECT_TRUE(lines.insert(row.moves).second) << row.name;
    // A new tree for every row, so each row is replayed from the initial position and not after
    // the previous row's moves.
    auto tree = GameTree::create();
    ASSERT_TRUE(tree.ok());
    for (std::string_view san : row.moves) {
      // playSan gives null when the SAN cannot be played; ASSERT_NE then leaves the whole test, so
      // later rows are not checked.
      const GameNode* node = tree->playSan(san);
      ASSERT_NE(node, nullptr) << row.name << ": " << san;
      // The tree's own SAN must equal the table text character for character, because lookups
      // compare exact strings.
      EXPECT_EQ(node->san, san) << row.name;
    }
  }
}

struct IdentifyCase {
  std::string moves;
  std::string eco;  // empty: nothing
  std::string name;
};

class IdentifyOpening : public testing::TestWithParam<IdentifyCase> {};

// split turns the case's text into tokens, so the empty case asks about zero moves.
TEST_P(IdentifyOpening, LongestMatchingPrefix) {
  const auto answer = identifyOpening(split(GetParam().moves));
  if (GetParam().eco.empty()) {
    // gtest builds the streamed message only when the check fails, that is only when answer holds
    // a value, so the dereference is reached only then.
    EXPECT_FALSE(answer) << answer->name;
    return;
  }
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->eco, GetParam().eco);
  EXPECT_EQ(answer->name, GetParam().name);
}

// Traced cases: "e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5" stops one move short of the C57 row and falls
// back to the C55 row. "d4 d5 c4 c6 Nf3" matches D10 although Nf3 follows it, because extra moves
// after a row's line still match. "g3 e5 Nf3" matches nothing, since a row's moves must come first
// and in order. The same name appears under two codes.
INSTANTIATE_TEST_SUITE_P(
    Lines, IdentifyOpening,
    testing::Values(IdentifyCase{"", "", ""}, IdentifyCase{"g3", "", ""}, IdentifyCase{"g3 e5 Nf3", "", ""},
                    IdentifyCase{"e4!", "", ""},  // exact text: an annotation does not match
                    IdentifyCase{"e4", "B00", "Ouverture du Pion Roi"},
                    IdentifyCase{"e4 e5", "C20", "Début Ouvert (1.e4 e5)"},
                    IdentifyCase{"e4 e5 Nf3 Nc6 Bc4 Bc5 c3", "C50", "Partie Italienne (Giuoco Piano)"},
                    IdentifyCase{"e4 e5 Nf3 Nc6 Bc4 Bc5 b4", "C51", "Gambit Evans"},
                    IdentifyCase{"e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5 Nxd5 Nxf7", "C57", "Attaque Fried Liver"},
                    IdentifyCase{"e4 e5 Nf3 Nc6 Bc4 Nf6 Ng5 d5 exd5", "C55", "Défense des Deux Cavaliers"},
                    IdentifyCase{"e4 e5 Nf3 Nf6 Nxe5 Nc6", "C42", "Gambit Stafford"},
                    IdentifyCase{"e4 e5 Nf3 Nf6 Nxe5 d6", "C42", "Défense Petroff (Russe)"},
                    IdentifyCase{"d4 d5 Bf4", "D02", "Système de Londres"},
                    IdentifyCase{"d4 Nf6 Bf4", "A45", "Système de Londres"},
                    IdentifyCase{"d4 d5 c4 c6 cxd5 cxd5", "D13", "Slave : Variante d'Échange"},
                    IdentifyCase{"d4 d5 c4 c6 Nf3", "D10", "Défense Slave"},
                    IdentifyCase{"d4 e5", "A40", "Gambit Englund"},
                    IdentifyCase{"e4 c5 Nf3 d6 d4 cxd4 Nxd4 Nf6 Nc3 a6 Be3", "B90",
                                 "Sicilienne : Variante Najdorf"},
                    IdentifyCase{"c4 e5", "A10", "Ouverture Anglaise"}));

// isStandardStart and identifyOpeningFromRoot must agree on every FEN. Underscore separators,
// other move counters and rook-file castling letters are still accepted. Black to move, a missing
// castling right, any other board, or text that is not a FEN are all refused.
TEST(IdentifyOpeningFromRoot, OnlyFromTheStandardInitialPosition) {
  const std::vector<std::string> moves{"e4", "e5"};
  struct Case {
    const char* fen;
    bool standard;
  };
  const Case cases[] = {
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", true},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR_w_KQkq_-_7_30", true},  // counters and separators
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", true},   // rook-file castling letters
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR b KQkq - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w Kkq - 0 1", false},
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1", false},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", false},
      {"hello", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(isStandardStart(c.fen), c.standard) << c.fen;
    // From an accepted root, e4 e5 must name the C20 row, as in the parameterised cases.
    const auto answer = identifyOpeningFromRoot(c.fen, moves);
    EXPECT_EQ(answer.has_value(), c.standard) << c.fen;
    if (answer) {
      EXPECT_EQ(answer->eco, "C20");
    }
  }
}

}  // namespace
}  // namespace pawnforge::chess
