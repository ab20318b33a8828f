// Colours, roles, squares, pieces and moves: the vocabulary every chess operation shares.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pawnforge::chess {

using Square = int;          // 0..63, a1 = 0, h1 = 7, a8 = 56, h8 = 63
using Bitboard = std::uint64_t;

enum class Color : std::uint8_t { White = 0, Black = 1 };
enum class Role : std::uint8_t { Pawn = 0, Knight, Bishop, Rook, Queen, King };

constexpr int kRoleCount = 6;

constexpr Color opposite(Color c) { return c == Color::White ? Color::Black : Color::White; }
constexpr int index(Color c) { return static_cast<int>(c); }
constexpr int index(Role r) { return static_cast<int>(r); }

constexpr int fileOf(Square s) { return s & 7; }
constexpr int rankOf(Square s) { return s >> 3; }
constexpr Square makeSquare(int file, int rank) { return file + 8 * rank; }
constexpr Bitboard bit(Square s) { return Bitboard{1} << s; }

// "white" / "black".
std::string_view colorName(Color c);
std::optional<Color> parseColor(std::string_view name);
// "pawn" … "king".
std::string_view roleName(Role r);
std::optional<Role> parseRole(std::string_view name);
// Lower-case letter p n b r q k.
char roleLetter(Role r);
// Either case.
std::optional<Role> roleFromLetter(char c);

// "e4"; the name must be lower-case file then rank digit.
std::string squareName(Square s);
std::optional<Square> parseSquare(std::string_view name);

struct Piece {
  Role role;
  Color color;
  friend bool operator==(const Piece&, const Piece&) = default;
};

struct Move {
  Square from = 0;
  Square to = 0;
  std::optional<Role> promotion;
  friend bool operator==(const Move&, const Move&) = default;
};

}  // namespace pawnforge::chess
