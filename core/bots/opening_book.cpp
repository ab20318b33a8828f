/*
 * Holds a fixed opening book keyed by the SAN moves played so far, joined by spaces, together with
 * a playstyle id, and draws one listed reply at random. bookMove builds the key and resolves the
 * style through playstyleOrDefault. When that style has no entry for the key, it falls back to the
 * default style's entry, then picks an index from the random source. Lookup is a linear scan in
 * which the first match wins.
 */
#include "bots/opening_book.h"

#include <algorithm>
#include <array>
#include <initializer_list>

#include "bots/playstyles.h"

namespace pawnforge::bots {

namespace {

// key is the moves so far joined by single spaces, and empty before the first move; moves are the
// SAN replies to draw from.
struct BookEntry {
  std::string_view key;
  std::string_view style;
  std::vector<std::string_view> moves;
};

// Built once on first use and shared by every lookup.
const std::vector<BookEntry>& openingBook() {
  // human_balanced only has entries for the empty, "e4" and "d4" keys, so deeper in the book the
  // fallback in bookMove finds nothing.
  static const std::vector<BookEntry> kBook = {
      {"", "human_balanced", {"e4", "d4"}},     {"", "aggressive", {"e4"}},
      {"", "defensive", {"d4", "Nf3"}},         {"", "tricky", {"e4", "d4"}},
      {"", "positional", {"d4", "c4"}},         {"", "grinder", {"d4", "Nf3"}},
      {"", "chaotic", {"e4", "f4"}},

      {"e4", "human_balanced", {"e5", "c5", "c6"}}, {"e4", "aggressive", {"c5", "e5"}},
      {"e4", "defensive", {"c6", "e6"}},             {"e4", "tricky", {"e5", "d5"}},
      {"e4", "positional", {"e5", "c5"}},            {"e4", "grinder", {"c6", "e5"}},
      {"e4", "chaotic", {"d5", "g6"}},

      {"d4", "human_balanced", {"d5", "Nf6"}}, {"d4", "aggressive", {"Nf6", "f5"}},
      {"d4", "defensive", {"d5", "Nf6"}},      {"d4", "tricky", {"e5", "d5"}},
      {"d4", "positional", {"Nf6", "d5"}},     {"d4", "grinder", {"d5", "e6"}},
      {"d4", "chaotic", {"e5", "c5"}},

      {"e4 e5", "aggressive", {"Nf3", "f4", "Nc3"}}, {"e4 e5", "defensive", {"Nf3"}},
      {"e4 e5", "tricky", {"f4", "d4", "Nf3"}},      {"e4 e5", "positional", {"Nf3"}},
      {"e4 e5", "grinder", {"Nf3"}},                 {"e4 e5", "chaotic", {"f4", "d4"}},

      {"e4 e5 Nf3", "aggressive", {"Nc6"}}, {"e4 e5 Nf3", "defensive", {"Nc6", "Nf6"}},
      {"e4 e5 Nf3", "tricky", {"Nf6", "f5"}}, {"e4 e5 Nf3", "positional", {"Nc6"}},
      {"e4 e5 Nf3", "grinder", {"Nf6"}},

      {"e4 e5 Nf3 Nc6", "aggressive", {"Bc4", "d4"}}, {"e4 e5 Nf3 Nc6", "defensive", {"Bb5", "Nc3"}},
      {"e4 e5 Nf3 Nc6", "tricky", {"Bc4"}},           {"e4 e5 Nf3 Nc6", "positional", {"Bb5"}},
      {"e4 e5 Nf3 Nc6", "grinder", {"Bb5"}},

      {"e4 e5 Nf3 Nc6 Bc4 Bc5", "aggressive", {"c3", "d4"}}, {"e4 e5 Nf3 Nc6 Bc4 Bc5", "defensive", {"d3"}},
      {"e4 e5 Nf3 Nc6 Bc4 Bc5", "tricky", {"b4"}},           {"e4 e5 Nf3 Nc6 Bc4 Bc5", "positional", {"c3"}},

      {"e4 e5 Nf3 Nf6 Nxe5", "tricky", {"Nc6"}}, {"e4 e5 Nf3 Nf6 Nxe5", "chaotic", {"Nc6"}},

      {"d4 d5", "aggressive", {"c4"}},         {"d4 d5", "defensive", {"Bf4", "Nf3"}},
      {"d4 d5", "tricky", {"c4", "Bf4"}},      {"d4 d5", "positional", {"c4"}},
      {"d4 d5", "grinder", {"Bf4", "c4"}},

      {"d4 d5 c4", "aggressive", {"dxc4", "c6"}}, {"d4 d5 c4", "defensive", {"c6", "e6"}},
      {"d4 d5 c4", "tricky", {"e5"}},             {"d4 d5 c4", "positional", {"e6", "c6"}},
      {"d4 d5 c4", "grinder", {"c6"}},
  };
  return kBook;
}

// Returns the first entry matching both key and style, or nullptr.
const BookEntry* find(std::string_view key, std::string_view style) {
  for (const auto& entry : openingBook())
    if (entry.key == key && entry.style == style) return &entry;
  return nullptr;
}

}  // namespace

std::optional<std::string> bookMove(const std::vector<std::string>& movesSan, std::string_view playstyle,
                                    const UniformSource& random) {
  // Past 8 played moves the book is not consulted; the deepest key in the table is 6 moves long.
  if (movesSan.size() > 8) return std::nullopt;
  std::string key;
  for (const auto& san : movesSan) {
    // Moves are joined by single spaces with no move numbers: {"e4","e5","Nf3"} gives "e4 e5 Nf3".
    if (!key.empty()) key += ' ';
    key += san;
  }
  // An unknown style is already mapped to the default style, so the second find only matters for
  // known styles that lack this key.
  const BookEntry* entry = find(key, playstyleOrDefault(playstyle).id);
  if (!entry) entry = find(key, kDefaultPlaystyle);
  if (!entry || entry->moves.empty()) return std::nullopt;
  // Scales random() by the list size; the min clamps a draw of exactly 1.0 to the last entry. With
  // 3 moves, 0.5 gives index 1.
  auto index = std::min(static_cast<std::size_t>(random() * entry->moves.size()), entry->moves.size() - 1);
  return std::string(entry->moves[index]);
}

}  // namespace pawnforge::bots
