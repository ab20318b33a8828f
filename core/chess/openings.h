// Naming the opening of a line from a fixed table of common openings.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::chess {

struct OpeningRecord {
  std::string_view eco;
  std::string_view name;
  std::vector<std::string_view> moves;
};

struct OpeningName {
  std::string eco;
  std::string name;
};

const std::vector<OpeningRecord>& openingTable();

// Longest table row that is a prefix of the SAN list (exact text), or nothing.
std::optional<OpeningName> identifyOpening(std::span<const std::string> movesSan);

// Whether the FEN describes the standard initial position (placement, side to move, castling
// rights, en passant), whatever its move counters or field separators.
bool isStandardStart(std::string_view fen);

// identifyOpening for moves played from a tree's root: nothing unless the root is the standard
// initial position, since the table's moves only mean that opening from there.
std::optional<OpeningName> identifyOpeningFromRoot(std::string_view rootFen,
                                                   std::span<const std::string> movesSan);

}  // namespace pawnforge::chess
