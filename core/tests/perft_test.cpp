/*
 * Runs perft on known positions: it counts every sequence of legal moves down to a fixed depth and
 * compares the total with a published count. A wrong count at any depth means that some move was
 * generated or rejected wrongly. Depth-one cases check a single position's move list directly.
 */
#include <gtest/gtest.h>

#include "chess/rules.h"

using namespace pawnforge::chess;

namespace {

// depth is in plies; nodes is the expected leaf count at that depth.
struct PerftCase {
  const char* name;
  const char* fen;
  int depth;
  std::uint64_t nodes;
};

// Positions from the literature that exercise castling, en passant pins and promotions.
const PerftCase kCases[] = {
    {"start d5", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, 4865609},
    {"start d6", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 6, 119060324},
    {"kiwipete d4", "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, 4085603},
    {"en passant pins d6", "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 6, 11030083},
    {"castling and promotions d5", "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1", 5, 15833292},
    {"mirrored d4", "r2q1rk1/pP1p2pp/Q4n2/bbp1p3/Np6/1B3NBn/pPPP1PPP/R3K2R b KQ - 0 1", 4, 422333},
    {"promotion race d5", "rnbq1k1r/pp1Pbppp/2p5/8/2B5/8/PPP1NnPP/RNBQK2R w KQ - 1 8", 5, 89941194},
    {"middlegame d4", "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 4, 3894594},
    {"en passant discovered check", "8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", 1, 6},
    {"en passant removes checker", "8/8/8/2k5/3Pp3/8/8/4K3 b - d3 0 1", 1, 9},
    {"both castlings d4", "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", 4, 314346},
    {"castling out of check refused", "r3k2r/8/8/8/8/8/8/R3K1rR w KQkq - 0 1", 1, 4},
    {"underpromotion", "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1", 5, 3605103},
};

}  // namespace

// A FEN that does not parse stops the whole test through ASSERT_TRUE. The start position at depth
// 6 alone visits about 119 million leaves, so this test runs long.
TEST(Perft, KnownCounts) {
  for (const auto& c : kCases) {
    auto pos = positionFromFen(c.fen);
    ASSERT_TRUE(pos) << c.name;
    EXPECT_EQ(pos->perft(c.depth), c.nodes) << c.name;
  }
}
