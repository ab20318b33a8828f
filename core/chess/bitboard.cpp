/*
 * Builds the attack tables for every square once: step attacks for pawns, knights and kings,
 * magic-bitboard tables for rooks and bishops, and between and line masks for aligned pairs of
 * squares. A slow ray walk gives the reference attack sets. For each square, initMagics searches
 * for a multiplier that sends every blocker subset of the square's relevance mask to a table slot
 * without two different attack sets colliding. All squares' slots are packed one after another
 * into a single shared array. attackTables keeps the result in a function-local static, so the
 * first caller builds it and every later caller reads the same tables.
 */
#include "chess/bitboard.h"

#include <memory>

namespace pawnforge::chess {

namespace {

Bitboard stepAttacks(Square s, std::initializer_list<std::pair<int, int>> steps) {
  Bitboard result = 0;
  for (auto [df, dr] : steps) {
    int f = fileOf(s) + df, r = rankOf(s) + dr;
    if (f >= 0 && f < 8 && r >= 0 && r < 8) result |= bit(makeSquare(f, r));
  }
  return result;
}

// Slow ray walk, used only to build the tables.
Bitboard slidingAttacks(Square s, Bitboard occupied, bool rook) {
  static constexpr std::pair<int, int> kRookDirs[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  static constexpr std::pair<int, int> kBishopDirs[] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
  Bitboard result = 0;
  for (auto [df, dr] : rook ? kRookDirs : kBishopDirs) {
    int f = fileOf(s) + df, r = rankOf(s) + dr;
    while (f >= 0 && f < 8 && r >= 0 && r < 8) {
      Square t = makeSquare(f, r);
      result |= bit(t);
      // The blocker is added before the loop stops, so the ray ends on the first occupied square,
      // which is a possible capture.
      if (occupied & bit(t)) break;
      f += df;
      r += dr;
    }
  }
  return result;
}

// Small deterministic generator for the magic search (xorshift64*).
struct Prng {
  std::uint64_t state;
  std::uint64_t next() {
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    return state * 2685821657736338717ULL;
  }
  // ANDing three outputs leaves about one bit in eight set; these sparse words are the candidate
  // multipliers.
  std::uint64_t sparse() { return next() & next() & next(); }
};

void initMagics(std::array<Magic, 64>& magics, Bitboard* table, bool rook) {
  static constexpr std::uint64_t kSeeds[8] = {728, 10316, 55013, 32803, 12281, 15100, 16645, 255};
  std::unique_ptr<Bitboard[]> occupancy(new Bitboard[4096]);
  std::unique_ptr<Bitboard[]> reference(new Bitboard[4096]);
  std::unique_ptr<int[]> epoch(new int[4096]());
  int attempt = 0;
  Bitboard* next = table;
  for (Square s = 0; s < 64; ++s) {
    // Board edges are dropped from the mask because a ray reaches them whether or not they are
    // occupied. The edge along the piece's own rank or file is kept, so a rook on a1 loses h1 and
    // a8 but keeps b1..g1 and a2..a7.
    Bitboard edges = ((rankMask(0) | rankMask(7)) & ~rankMask(rankOf(s))) |
                     ((fileMask(0) | fileMask(7)) & ~fileMask(fileOf(s)));
    Magic& m = magics[s];
    m.mask = slidingAttacks(s, 0, rook) & ~edges;
    // The shift keeps the top popcount(mask) bits of the product, so the index spans 2^bits slots:
    // a rook on a1 has 12 relevant squares and 4096 slots.
    m.shift = 64 - popcount(m.mask);
    m.attacks = next;
    int size = 0;
    Bitboard b = 0;
    do {  // Carry-Rippler enumeration of every subset of the mask.
      occupancy[size] = b;
      reference[size] = slidingAttacks(s, b, rook);
      ++size;
      // b - mask gives the next combination of mask bits, and the AND keeps it inside the mask; it
      // returns to 0 after the last subset, which ends the loop.
      b = (b - m.mask) & m.mask;
    } while (b);
    // Each square reseeds the generator from its rank, so the search, and with it the tables, come
    // out the same on every run.
    Prng prng{kSeeds[rankOf(s)]};
    for (int i = 0; i < size;) {
      do {
        m.magic = prng.sparse();
      } while (popcount((m.magic * m.mask) >> 56) < 6);
      // Raising attempt marks every slot filled by an earlier candidate as stale without clearing
      // epoch. A slot only counts as filled when its epoch equals the current attempt.
      ++attempt;
      for (i = 0; i < size; ++i) {
        unsigned idx = m.index(occupancy[i]);
        if (epoch[idx] < attempt) {
          epoch[idx] = attempt;
          next[idx] = reference[i];
        } else if (next[idx] != reference[i]) {
          break;
        }
      }
    }
    // The next square's block starts right after this square's size entries.
    next += size;
  }
}

std::unique_ptr<AttackTables> buildTables() {
  auto t = std::make_unique<AttackTables>();
  for (Square s = 0; s < 64; ++s) {
    t->pawn[0][s] = stepAttacks(s, {{-1, 1}, {1, 1}});
    t->pawn[1][s] = stepAttacks(s, {{-1, -1}, {1, -1}});
    t->knight[s] = stepAttacks(s, {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}});
    t->king[s] = stepAttacks(s, {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}});
  }
  initMagics(t->rookMagic, t->rookTable.data(), true);
  initMagics(t->bishopMagic, t->bishopTable.data(), false);
  for (Square a = 0; a < 64; ++a) {
    for (Square b = 0; b < 64; ++b) {
      if (a == b) continue;
      // A pair is aligned when b lies on a's empty-board rook or bishop rays. At most one kind can
      // match, and unaligned pairs keep empty masks. For a1 and c3, between is b2 and line is the
      // whole a1-h8 diagonal.
      for (bool rook : {true, false}) {
        if (slidingAttacks(a, 0, rook) & bit(b)) {
          t->line[a][b] = (slidingAttacks(a, 0, rook) & slidingAttacks(b, 0, rook)) | bit(a) | bit(b);
          t->between[a][b] = slidingAttacks(a, bit(b), rook) & slidingAttacks(b, bit(a), rook);
        }
      }
    }
  }
  return t;
}

}  // namespace

const AttackTables& attackTables() {
  // Function-local static initialization runs buildTables once, even with concurrent first
  // callers.
  static const std::unique_ptr<AttackTables> tables = buildTables();
  return *tables;
}

Bitboard attacks(Piece piece, Square square, Bitboard occupied) {
  switch (piece.role) {
    case Role::Pawn: return pawnAttacks(piece.color, square);
    case Role::Knight: return knightAttacks(square);
    case Role::Bishop: return bishopAttacks(square, occupied);
    case Role::Rook: return rookAttacks(square, occupied);
    case Role::Queen: return queenAttacks(square, occupied);
    case Role::King: return kingAttacks(square);
  }
  // Reached only for a role value outside the listed enumerators.
  return 0;
}

}  // namespace pawnforge::chess
