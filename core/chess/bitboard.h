// Bitboard helpers and attack tables. Sliding attacks use magic bitboards, built once and
// never changed afterwards (an immutable table, not state).
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "chess/types.h"

namespace pawnforge::chess {

constexpr Bitboard kFileA = 0x0101010101010101ULL;
constexpr Bitboard kRank1 = 0xFFULL;
constexpr Bitboard fileMask(int file) { return kFileA << file; }
constexpr Bitboard rankMask(int rank) { return kRank1 << (8 * rank); }
constexpr Bitboard kLightSquares = 0x55AA55AA55AA55AAULL;
constexpr Bitboard kDarkSquares = ~kLightSquares;

inline int popcount(Bitboard b) { return std::popcount(b); }
inline Square lsb(Bitboard b) { return std::countr_zero(b); }
inline Square msb(Bitboard b) { return 63 - std::countl_zero(b); }
inline Square popLsb(Bitboard& b) {
  Square s = lsb(b);
  b &= b - 1;
  return s;
}
inline bool moreThanOne(Bitboard b) { return (b & (b - 1)) != 0; }

struct Magic {
  Bitboard mask = 0;
  Bitboard magic = 0;
  const Bitboard* attacks = nullptr;
  unsigned shift = 0;
  unsigned index(Bitboard occupied) const {
    return static_cast<unsigned>(((occupied & mask) * magic) >> shift);
  }
};

struct AttackTables {
  std::array<std::array<Bitboard, 64>, 2> pawn{};  // capture squares, by colour
  std::array<Bitboard, 64> knight{};
  std::array<Bitboard, 64> king{};
  std::array<Magic, 64> rookMagic{};
  std::array<Magic, 64> bishopMagic{};
  std::array<std::array<Bitboard, 64>, 64> between{};  // squares strictly between two aligned squares
  std::array<std::array<Bitboard, 64>, 64> line{};     // the whole line through two aligned squares
  std::array<Bitboard, 102400> rookTable{};
  std::array<Bitboard, 5248> bishopTable{};
};

// Built on first use, thread-safe, immutable afterwards.
const AttackTables& attackTables();

inline Bitboard pawnAttacks(Color c, Square s) { return attackTables().pawn[index(c)][s]; }
inline Bitboard knightAttacks(Square s) { return attackTables().knight[s]; }
inline Bitboard kingAttacks(Square s) { return attackTables().king[s]; }
inline Bitboard rookAttacks(Square s, Bitboard occupied) {
  const Magic& m = attackTables().rookMagic[s];
  return m.attacks[m.index(occupied)];
}
inline Bitboard bishopAttacks(Square s, Bitboard occupied) {
  const Magic& m = attackTables().bishopMagic[s];
  return m.attacks[m.index(occupied)];
}
inline Bitboard queenAttacks(Square s, Bitboard occupied) {
  return rookAttacks(s, occupied) | bishopAttacks(s, occupied);
}
inline Bitboard between(Square a, Square b) { return attackTables().between[a][b]; }
inline Bitboard lineThrough(Square a, Square b) { return attackTables().line[a][b]; }

// Squares attacked by `piece` standing on `square` for the given occupancy.
Bitboard attacks(Piece piece, Square square, Bitboard occupied);

}  // namespace pawnforge::chess
