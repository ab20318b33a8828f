/*
 * Computes a position's hash by XOR-ing fixed random keys: one for each piece on its square, each
 * castling rook square, the file of a legal en-passant square, and black to move. The key table is
 * built at compile time from a seeded generator, so the keys never vary between runs.
 */
#include "chess/zobrist.h"

#include <array>

#include "chess/bitboard.h"

namespace pawnforge::chess {
namespace {

// splitmix64: a fixed sequence, so keys are the same in every build and runtime.
constexpr std::uint64_t splitmix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

struct Keys {
  std::array<std::array<PositionKey, 64>, 12> pieces{};
  std::array<PositionKey, 64> castlingRook{};
  std::array<PositionKey, 8> epFile{};
  PositionKey blackToMove = 0;
};

constexpr Keys makeKeys() {
  Keys keys;
  std::uint64_t state = 0x5041574E464F5247ULL;
  // Keys are drawn in a fixed order: pieces, castling rooks, en-passant files, then side.
  // Reordering these loops changes every key.
  for (auto& squares : keys.pieces)
    for (auto& key : squares) key = splitmix(state);
  for (auto& key : keys.castlingRook) key = splitmix(state);
  for (auto& key : keys.epFile) key = splitmix(state);
  keys.blackToMove = splitmix(state);
  return keys;
}

constexpr Keys kKeys = makeKeys();

}  // namespace

PositionKey positionKey(const Position& pos) {
  PositionKey key = 0;
  for (Color c : {Color::White, Color::Black}) {
    for (int r = 0; r < kRoleCount; ++r) {
      Bitboard pieces = pos.pieces(c, static_cast<Role>(r));
      // The table index is role + 6 * colour, so a black rook uses table 3 + 6 = 9. Because XOR is
      // order-free, the order in which pieces are visited does not matter.
      const auto& table = kKeys.pieces[r + kRoleCount * index(c)];
      while (pieces) key ^= table[popLsb(pieces)];
    }
  }
  for (Bitboard rooks = pos.castlingRooks(); rooks;) key ^= kKeys.castlingRook[popLsb(rooks)];
  // Only a capture that can be played makes the position differ.
  if (auto ep = pos.legalEpSquare()) key ^= kKeys.epFile[fileOf(*ep)];
  if (pos.turn() == Color::Black) key ^= kKeys.blackToMove;
  return key;
}

}  // namespace pawnforge::chess
