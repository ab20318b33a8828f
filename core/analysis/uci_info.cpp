/*
 * Parses one UCI engine info line into depth, multipv, a score from the mover's side and up to
 * kMaxPvMoves principal-variation moves, and rejects the whole line on anything unusable. Small
 * scanners find a key as a whole word and read the digits after it. They report overflow through a
 * flag that readUciInfoLine checks after each read. Mate scores are folded into centipawns by
 * moverCentipawnsForMate, and the raw mate distance is kept alongside.
 */
#include "analysis/uci_info.h"

#include <cstdint>
#include <limits>

#include "analysis/evaluation.h"

namespace pawnforge::analysis {

namespace {

// Bound on the mate distance in either sign; 100000000 times 10 is 1000000000, which is still
// below the int maximum of 2147483647.
constexpr int kMaxMateDistance = 100000000;

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Position just after the first whole-word occurrence of `phrase`, or npos.
std::size_t findWord(std::string_view line, std::string_view phrase) {
  // A match preceded by a letter, digit or underscore is skipped and the search resumes one
  // character later, so "xscore cp 5" is ignored.
  for (std::size_t at = line.find(phrase); at != std::string_view::npos; at = line.find(phrase, at + 1)) {
    bool startOk = at == 0 || !isWordChar(line[at - 1]);
    if (startOk) return at + phrase.size();
  }
  return std::string_view::npos;
}

// Digits (optionally signed) at `at`; nothing when absent or too large for an int.
std::optional<int> readInt(std::string_view line, std::size_t at, bool allowSign, bool& overflow) {
  bool negative = false;
  if (allowSign && at < line.size() && line[at] == '-') {
    negative = true;
    ++at;
  }
  // A digit must follow directly after the optional minus, so "-" alone or "+5" gives nothing and
  // does not set overflow.
  if (at >= line.size() || line[at] < '0' || line[at] > '9') return std::nullopt;
  std::int64_t value = 0;
  for (; at < line.size() && line[at] >= '0' && line[at] <= '9'; ++at) {
    // Accumulates in 64 bits and checks after each digit, so "2147483648" sets overflow at its
    // last digit.
    value = value * 10 + (line[at] - '0');
    if (value > std::numeric_limits<int>::max()) {
      overflow = true;
      return std::nullopt;
    }
  }
  return static_cast<int>(negative ? -value : value);
}

// "{word} N" as a whole word followed by one space and digits.
std::optional<int> numberAfter(std::string_view line, std::string_view word, bool allowSign, bool& overflow) {
  std::string phrase = std::string(word) + ' ';
  for (std::size_t at = line.find(phrase); at != std::string_view::npos; at = line.find(phrase, at + 1)) {
    // Skips matches glued to a word character, so "seldepth 20" is not read as depth 20.
    if (at != 0 && isWordChar(line[at - 1])) continue;
    bool localOverflow = false;
    auto value = readInt(line, at + phrase.size(), allowSign, localOverflow);
    // Overflow at any occurrence ends the search and is reported; a later occurrence is not tried.
    if (localOverflow) {
      overflow = true;
      return std::nullopt;
    }
    // An occurrence not followed by digits, such as "depth x", is passed over and the next one is
    // tried.
    if (value) return value;
  }
  return std::nullopt;
}

}  // namespace

std::optional<UciInfo> readUciInfoLine(std::string_view line) {
  // The prefix check is case-sensitive and allows no leading whitespace.
  if (line.substr(0, 5) != "info ") return std::nullopt;
  const std::size_t pvAt = line.find(" pv ");
  if (pvAt == std::string_view::npos) return std::nullopt;

  bool overflow = false;
  UciInfo info;
  auto depth = numberAfter(line, "depth", false, overflow);
  if (!depth || overflow) return std::nullopt;
  info.depth = *depth;
  // multipv is optional and keeps its default of 1 when missing, but an overflowing multipv still
  // rejects the line.
  auto multipv = numberAfter(line, "multipv", false, overflow);
  if (overflow) return std::nullopt;
  if (multipv) info.multipv = *multipv;

  // The first "score cp N" or "score mate N", whichever comes first; bound markers are ignored.
  std::size_t cpAt = findWord(line, "score cp ");
  std::size_t mateAt = findWord(line, "score mate ");
  if (cpAt == std::string_view::npos && mateAt == std::string_view::npos) return std::nullopt;
  // When both scores appear, the earlier one wins. The read starts just after the matched phrase,
  // because findWord returns that position.
  bool isMate = mateAt != std::string_view::npos && (cpAt == std::string_view::npos || mateAt < cpAt);
  auto score = readInt(line, isMate ? mateAt : cpAt, true, overflow);
  if (!score || overflow) return std::nullopt;
  if (isMate) {
    // Folding multiplies by 10: a distance that large is not a real mate report.
    if (*score > kMaxMateDistance || *score < -kMaxMateDistance) return std::nullopt;
    info.moverCentipawns = moverCentipawnsForMate(*score);
    info.moverMate = *score;
  } else {
    info.moverCentipawns = *score;
  }

  // The pv runs to the end of the line; the offset 4 skips " pv ".
  std::string_view moves = line.substr(pvAt + 4);
  std::size_t i = 0;
  // Whitespace-separated tokens are copied until kMaxPvMoves have been taken; any later moves are
  // dropped.
  while (i < moves.size() && info.pv.size() < kMaxPvMoves) {
    while (i < moves.size() && isSpace(moves[i])) ++i;
    std::size_t start = i;
    while (i < moves.size() && !isSpace(moves[i])) ++i;
    if (i > start) info.pv.emplace_back(moves.substr(start, i - start));
  }
  // A " pv " followed only by blanks leaves pv empty, and the line is rejected.
  if (info.pv.empty()) return std::nullopt;
  return info;
}

}  // namespace pawnforge::analysis
