/*
 * Converts colours, roles and squares to and from their text names. The lookups use two tables
 * laid out in Role order, so a position in either table is also the enum value.
 */
#include "chess/types.h"

#include <array>

namespace pawnforge::chess {

namespace {
constexpr std::array<std::string_view, kRoleCount> kRoleNames = {"pawn",   "knight", "bishop",
                                                                  "rook",   "queen",  "king"};
constexpr std::string_view kRoleLetters = "pnbrqk";
}  // namespace

std::string_view colorName(Color c) { return c == Color::White ? "white" : "black"; }

std::optional<Color> parseColor(std::string_view name) {
  if (name == "white") return Color::White;
  if (name == "black") return Color::Black;
  return std::nullopt;
}

std::string_view roleName(Role r) { return kRoleNames[index(r)]; }

std::optional<Role> parseRole(std::string_view name) {
  for (int i = 0; i < kRoleCount; ++i)
    if (kRoleNames[i] == name) return static_cast<Role>(i);
  return std::nullopt;
}

char roleLetter(Role r) { return kRoleLetters[index(r)]; }

std::optional<Role> roleFromLetter(char c) {
  // Upper-case ASCII letters are folded, so 'N' and 'n' both give the knight.
  if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  auto at = kRoleLetters.find(c);
  if (at == std::string_view::npos) return std::nullopt;
  return static_cast<Role>(at);
}

std::string squareName(Square s) {
  // The file gives the letter and the rank gives the digit: square 28 has file 4 and rank 3, so it
  // reads "e4".
  return {static_cast<char>('a' + fileOf(s)), static_cast<char>('1' + rankOf(s))};
}

std::optional<Square> parseSquare(std::string_view name) {
  if (name.size() != 2) return std::nullopt;
  // Only lower-case files a–h and ranks 1–8 pass, so "E4" or "e9" give nullopt.
  if (name[0] < 'a' || name[0] > 'h' || name[1] < '1' || name[1] > '8') return std::nullopt;
  return makeSquare(name[0] - 'a', name[1] - '1');
}

}  // namespace pawnforge::chess
