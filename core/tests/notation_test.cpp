/*
 * Checks move notation over Position: UCI text is read and written, legality covers promotion
 * letters and both castling forms, and SAN is written with check marks and the minimal
 * disambiguation and read back with tolerance for common variants. The closing test plays every
 * reply to every legal first move in a few positions and requires both notations to give back the
 * same move.
 */
#include <gtest/gtest.h>

#include "chess/fen.h"
#include "chess/notation.h"
#include "chess/rules.h"

using namespace pawnforge::chess;

namespace {

// On a bad FEN the test fails but continues on the standard position.
Position at(const char* fen) {
  auto pos = positionFromFen(fen);
  EXPECT_TRUE(pos) << fen;
  return pos ? *pos : Position::standard();
}

// An unreadable move gives a default Move, so later checks still run.
Move uci(const char* text) {
  auto m = readUciMove(text);
  EXPECT_TRUE(m) << text;
  return m.value_or(Move{});
}

// Both white castlings are available: rights KQkq and empty squares between king and rooks.
const char* kCastleBoth = "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w KQkq - 0 1";

}  // namespace

TEST(Uci, ReadsOnlyWellFormedMoves) {
  // An upper-case promotion letter is read, but the move is written back in lower case.
  EXPECT_EQ(writeUciMove(uci("e2e4")), "e2e4");
  EXPECT_EQ(writeUciMove(uci("e7e8Q")), "e7e8q");
  EXPECT_EQ(uci("a7a8n").promotion, Role::Knight);
  // Pawn and king promotions are read but never legal.
  EXPECT_TRUE(readUciMove("e7e8k"));
  EXPECT_TRUE(readUciMove("e7e8p"));
  // The null move "0000" and upper-case squares are refused along with malformed text.
  for (const char* bad : {"", "e2", "e2e", "E2E4", "e2e4qq", "e9e4", "i2e4", "e2e4x", "e2-e4", "0000"})
    EXPECT_FALSE(readUciMove(bad)) << bad;
}

TEST(Legality, PromotionLetterRequiredExactlyOnTheLastRank) {
  Position pos = at("8/4P3/8/8/8/8/k7/4K3 w - - 0 1");
  // A pawn reaching the last rank needs a letter for queen, rook, bishop or knight; king, pawn or
  // a letter on a move that does not promote make the move illegal.
  EXPECT_FALSE(pos.isLegal(uci("e7e8")));
  EXPECT_TRUE(pos.isLegal(uci("e7e8q")));
  EXPECT_TRUE(pos.isLegal(uci("e7e8N")));
  EXPECT_FALSE(pos.isLegal(uci("e7e8k")));
  EXPECT_FALSE(pos.isLegal(uci("e7e8p")));
  EXPECT_FALSE(pos.isLegal(uci("e1e2q")));
}

TEST(Legality, CastlingInBothForms) {
  Position pos = at(kCastleBoth);
  for (const char* m : {"e1g1", "e1h1", "e1c1", "e1a1"}) EXPECT_TRUE(pos.isLegal(uci(m))) << m;
  // Both forms are legal, and normalize writes castling as the king moving onto its rook's square.
  EXPECT_EQ(pos.normalize(uci("e1g1"))->to, *parseSquare("h1"));
  EXPECT_EQ(pos.normalize(uci("e1c1"))->to, *parseSquare("a1"));
  // Without the right, neither form is legal.
  Position noRights = at("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R w - - 0 1");
  for (const char* m : {"e1g1", "e1h1", "e1c1", "e1a1"}) EXPECT_FALSE(noRights.isLegal(uci(m))) << m;

  for (const char* m : {"e1g1", "e1h1"}) {
    Position after = pos;
    after.play(uci(m));
    // Either form gives the same position: halfmove count 1 and only Black's rights left.
    EXPECT_EQ(writeFen(after), "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R4RK1 b kq - 1 1") << m;
  }
  for (const char* m : {"e1c1", "e1a1"}) {
    Position after = pos;
    after.play(uci(m));
    EXPECT_EQ(writeFen(after), "r3k2r/pppppppp/8/8/8/8/PPPPPPPP/2KR3R b kq - 1 1") << m;
  }
}

TEST(San, WritesStandardNotation) {
  struct Case {
    const char* fen;
    const char* uci;
    const char* san;
  };
  // Qa4b3: the queens on a4, c4 and a2 all reach b3, a2 shares the file and c4 the rank, so both
  // are needed.
  const Case cases[] = {
      {kStartingFen, "e2e4", "e4"},
      {kStartingFen, "g1f3", "Nf3"},
      {kCastleBoth, "e1g1", "O-O"},
      {kCastleBoth, "e1h1", "O-O"},
      {kCastleBoth, "e1c1", "O-O-O"},
      {kCastleBoth, "e1a1", "O-O-O"},
      // En passant is a pawn capture written with the origin file.
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "e5f6", "exf6"},
      // Disambiguation: file, then rank, then both; only pieces that can legally go there count.
      {"4k3/8/8/8/8/8/8/N1N1K3 w - - 0 1", "a1b3", "Nab3"},
      {"4k3/8/8/8/8/8/8/N3KN2 w - - 0 1", "a1b3", "Nb3"},
      {"4k3/8/8/8/R7/8/8/R3K3 w - - 0 1", "a1a2", "R1a2"},
      {"7k/8/8/8/Q1Q5/8/Q7/4K3 w - - 0 1", "a4b3", "Qa4b3"},
      // Pinned rival does not count.
      {"4k3/8/8/8/8/8/2N5/r2NK3 w - - 0 1", "c2e3", "Ne3"},
      {"4k3/8/8/8/8/8/2N5/4KN1q w - - 0 1", "c2e3", "Ne3"},
      // Promotion, check, mate.
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e7e8q", "e8=Q"},
      {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8q", "e8=Q+"},
      {"7k/4P3/8/8/8/8/8/4K3 w - - 0 1", "e7e8n", "e8=N"},
      {"6k1/5ppp/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8#"},
      {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "a1a8", "Ra8+"},
  };
  for (const auto& c : cases) {
    Position pos = at(c.fen);
    Move m = uci(c.uci);
    // Legality is checked first, so a bad case fails here rather than inside writeSan.
    ASSERT_TRUE(pos.isLegal(m)) << c.fen << " " << c.uci;
    EXPECT_EQ(writeSan(pos, m), c.san) << c.fen << " " << c.uci;
  }
}

TEST(San, ReadsWhatPeopleWrite) {
  struct Case {
    const char* fen;
    const char* san;
    const char* uci;  // nullptr: nothing
  };
  // A null uci means readSan must find no move; a wrong check mark is accepted, but a wrong piece,
  // an unreachable square or an ambiguous move is not.
  const Case cases[] = {
      {kStartingFen, "e4", "e2e4"},
      {kStartingFen, "Nf3", "g1f3"},
      {kStartingFen, "Ng1f3", "g1f3"},
      {kStartingFen, "Ng1-f3", "g1f3"},
      {kStartingFen, "Nf3+", "g1f3"},  // a wrong check mark is tolerated
      {kStartingFen, "e5", nullptr},
      {kStartingFen, "Ke2", nullptr},
      {kStartingFen, "nf3", nullptr},  // piece letters are upper case
      {kStartingFen, "", nullptr},
      {kStartingFen, "O-O", nullptr},
      {kCastleBoth, "O-O", "e1h1"},
      {kCastleBoth, "O-O-O", "e1a1"},
      {kCastleBoth, "O-O+", "e1h1"},
      {kCastleBoth, "0-0", nullptr},   // zeros only through the PGN reader
      {kCastleBoth, "o-o", nullptr},
      {kCastleBoth, "Kg1", nullptr},   // castling only as O-O
      {kCastleBoth, "Kh1", nullptr},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=Q", "e7e8q"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8q", "e7e8q"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=n", "e7e8n"},
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8", nullptr},      // promotion letter required
      {"8/4P3/8/8/8/8/k7/4K3 w - - 0 1", "e8=K", nullptr},
      {"4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", "e4=Q", nullptr},   // and refused elsewhere
      {"4k3/8/8/8/8/8/8/N3KN2 w - - 0 1", "Nb3", "a1b3"},     // f1 knight cannot reach b3
      {"4k3/8/8/8/8/8/8/N3KN1N w - - 0 1", "Ng3", nullptr},   // ambiguous
      {"4k3/8/8/8/8/8/8/N3KN1N w - - 0 1", "Nhg3", "h1g3"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "exf6", "e5f6"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "ef6", "e5f6"},
      {"rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3", "f6", nullptr},  // along the file only
  };
  for (const auto& c : cases) {
    Position pos = at(c.fen);
    auto m = readSan(pos, c.san);
    if (!c.uci) {
      // When a move is wrongly found, its UCI text is printed.
      EXPECT_FALSE(m) << c.fen << " " << c.san << " gave " << (m ? writeUciMove(*m) : "");
    } else {
      ASSERT_TRUE(m) << c.fen << " " << c.san;
      EXPECT_EQ(writeUciMove(*m), c.uci) << c.fen << " " << c.san;
    }
  }
}

// Every legal move in a handful of rich positions survives SAN and UCI round trips.
TEST(San, RoundTripsEveryLegalMove) {
  // Positions with castling both ways, promotions, pins, en passant and several queens on one
  // square's lines.
  const char* fens[] = {
      kStartingFen,
      kCastleBoth,
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
      "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
      "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
      "7k/8/8/8/Q1Q5/8/Q7/4K1Q1 w - - 0 1",
  };
  // Two plies deep: every legal reply after every legal first move is checked.
  for (const char* fen : fens) {
    Position root = at(fen);
    MoveList firsts;
    root.legalMoves(firsts);
    for (const Move& first : firsts) {
      Position pos = root;
      pos.play(first);
      MoveList moves;
      pos.legalMoves(moves);
      for (const Move& m : moves) {
        std::string san = writeSan(pos, m);
        auto back = readSan(pos, san);
        ASSERT_TRUE(back) << writeFen(pos) << " " << san;
        // writeSan must pick enough disambiguation that readSan finds exactly this move again.
        EXPECT_EQ(*back, m) << writeFen(pos) << " " << san;
        EXPECT_EQ(readUciMove(writeUciMove(m)), m);
      }
    }
  }
}
