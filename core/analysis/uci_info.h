// Reading one "info … pv …" line of a UCI engine.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::analysis {

struct UciInfo {
  int depth = 0;
  int multipv = 1;
  int moverCentipawns = 0;        // mates folded in
  std::optional<int> moverMate;   // signed, mover's view
  std::vector<std::string> pv;    // at most 6 moves, never empty
};

constexpr std::size_t kMaxPvMoves = 6;

// Nothing for a line that is not a usable principal variation (bestmove, info string, currmove
// reports, no depth, no score, no moves, numbers that do not fit an int).
std::optional<UciInfo> readUciInfoLine(std::string_view line);

}  // namespace pawnforge::analysis
