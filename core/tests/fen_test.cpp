#include <gtest/gtest.h>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/rules.h"

using namespace pawnforge::chess;

TEST(Fen, RoundTripsTheStartingPosition) {
  auto pos = positionFromFen(kStartingFen);
  ASSERT_TRUE(pos);
  EXPECT_EQ(writeFen(*pos), kStartingFen);
  EXPECT_TRUE(*pos == Position::standard());
}

TEST(Fen, ReadsAndNormalisesFields) {
  struct Case {
    const char* input;
    const char* written;
  };
  const Case cases[] = {
      // Only the placement: White to move, no rights, no en passant, counters 0 and 1.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w - - 0 1"},
      // Underscores and runs of white space separate fields.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR_w_KQkq_-_0_1", kStartingFen},
      {"  rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR \t w  KQkq -  0 1 ", kStartingFen},
      // Rook file letters name the outermost rooks: written back as KQkq.
      {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w HAha - 0 1", kStartingFen},
      // A right for an inner rook keeps its file letter.
      {"4k3/8/8/8/8/8/8/RR2K3 w B - 0 1", "4k3/8/8/8/8/8/8/RR2K3 w B - 0 1"},
      // Rights without the rook or with the king away are dropped.
      {"r3k3/8/8/8/8/8/8/4K2R w KQkq - 0 1", "r3k3/8/8/8/8/8/8/4K2R w Kq - 0 1"},
      {"r3k2r/8/8/8/8/8/8/R2K3R w KQkq - 0 1", "r3k2r/8/8/8/8/8/8/R2K3R w kq - 0 1"},
      // An en-passant square is written only when the capture is legal.
      {"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1",
       "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1"},
      {"rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3",
       "rnbqkbnr/ppp1pppp/8/8/3pP3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 3"},
      // Pinned capturer: the square is dropped.
      {"8/8/8/8/k2Pp2Q/8/8/3K4 b - d3 0 1", "8/8/8/8/k2Pp2Q/8/8/3K4 b - - 0 1"},
      // Wrong rank for the side to move: dropped, not rejected.
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d3 0 1", "4k3/8/8/3pP3/8/8/8/4K3 w - - 0 1"},
      // Counters clamped.
      {"4k3/8/8/8/8/8/8/4K3 w - - 9999 0", "4k3/8/8/8/8/8/8/4K3 w - - 9999 1"},
  };
  for (const auto& c : cases) {
    auto pos = positionFromFen(c.input);
    ASSERT_TRUE(pos) << c.input << ": " << pos.error();
    EXPECT_EQ(writeFen(*pos), c.written) << c.input;
  }
}

TEST(Fen, RejectsMalformedFields) {
  const char* bad[] = {
      "",
      "hello",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP",             // seven ranks
      "rnbqkbnr/pppppppp/9/8/8/8/PPPPPPPP/RNBQKBNR",     // nine files
      "rnbqkbnr/ppppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR",    // too many pieces in a rank
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNX",     // unknown piece
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR x",   // turn
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KX",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq e9",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 12345 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - -1 1",
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1 extra",
  };
  for (const char* fen : bad) {
    EXPECT_FALSE(readFen(fen)) << fen;
    auto pos = positionFromFen(fen);
    ASSERT_FALSE(pos) << fen;
    EXPECT_EQ(pos.error(), std::string("FEN invalide : ") + fen);
  }
}

TEST(Fen, RejectsIllegalPositionsInOrder) {
  struct Case {
    const char* fen;
    PositionError error;
  };
  const Case cases[] = {
      {"8/8/8/8/8/8/8/8 w - - 0 1", PositionError::Empty},
      {"8/8/8/8/8/8/8/4K3 w - - 0 1", PositionError::Kings},
      {"4k3/8/8/8/8/8/8/3KK3 w - - 0 1", PositionError::Kings},
      {"4k3/4R3/8/8/8/8/8/4K3 w - - 0 1", PositionError::OppositeCheck},
      {"P3k3/8/8/8/8/8/8/4K3 w - - 0 1", PositionError::PawnsOnBackrank},
      // Check comes before back-rank pawns.
      {"P3k3/4R3/8/8/8/8/8/4K3 w - - 0 1", PositionError::OppositeCheck},
  };
  for (const auto& c : cases) {
    auto setup = readFen(c.fen);
    ASSERT_TRUE(setup) << c.fen;
    auto pos = Position::fromSetup(*setup);
    ASSERT_FALSE(pos) << c.fen;
    EXPECT_EQ(pos.error(), c.error) << c.fen;
  }
  // The side to move may be in check.
  EXPECT_TRUE(positionFromFen("4k3/8/8/8/8/8/4r3/4K3 w - - 0 1"));
  auto empty = positionFromFen("8/8/8/8/8/8/8/8 w - - 0 1");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error(), "Position illégale : 8/8/8/8/8/8/8/8 w - - 0 1");
}

TEST(Fen, FenAfterAMoveHasNoEnPassantWithoutCapturer) {
  auto pos = Position::standard();
  pos.play(*readUciMove("e2e4"));
  EXPECT_EQ(writeFen(pos), "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq - 0 1");
}
