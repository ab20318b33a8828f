// Engine output: "FEN\nLINE\nLINE…" inputs. Arbitrary engine text never crashes the parser; the
// lines it keeps are ordered by multipv without repeats, carry 1 to 6 moves, a SAN line no longer
// than the UCI line, and an evaluation whose mate encoding matches its mate distance.
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/evaluation.h"
#include "chess/fen.h"
#include "fuzz_support.h"

using namespace pawnforge;
using pawnforge::fuzz::failRoundTrip;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::asText(data, size);
  const std::size_t newline = input.find('\n');
  const std::string fen(newline == std::string_view::npos ? std::string_view{} : input.substr(0, newline));
  const std::string_view body = newline == std::string_view::npos ? input : input.substr(newline + 1);
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= body.size();) {
    std::size_t end = body.find('\n', start);
    if (end == std::string_view::npos) end = body.size();
    lines.emplace_back(body.substr(start, end - start));
    start = end + 1;
  }

  auto analysis = analysis::parseUciInfoLines(fen, lines);
  auto pos = chess::tryPositionFromFen(fen);
  if (!analysis) {
    if (pos) failRoundTrip("a readable FEN failed to parse engine lines", fen);
    return 0;
  }
  if (pos && analysis->turn != pos->turn()) failRoundTrip("side to move differs from the position", fen);
  bool first = true;
  int previous = 0;
  for (const analysis::EngineLine& line : analysis->lines) {
    if (!first && line.multipv <= previous) failRoundTrip("lines not strictly ordered by multipv", line.bestUci);
    previous = line.multipv;
    first = false;
    if (line.pvUci.empty() || line.pvUci.size() > 6) failRoundTrip("principal variation of 0 or more than 6 moves", line.bestUci);
    if (line.bestUci != line.pvUci.front()) failRoundTrip("bestUci is not the first move", line.bestUci);
    if (line.pvSan.size() > line.pvUci.size()) failRoundTrip("more SAN moves than UCI moves", line.bestUci);
    if (line.pvSan.empty() ? line.bestSan != line.bestUci : line.bestSan != line.pvSan.front()) {
      failRoundTrip("bestSan is neither the first SAN move nor the UCI fallback", line.bestSan);
    }
    if (line.mateWhite) {
      const int sign = analysis->turn == chess::Color::White ? 1 : -1;
      if (line.evalCpWhite != sign * analysis::moverCentipawnsForMate(sign * *line.mateWhite)) {
        failRoundTrip("mate distance and encoded centipawns disagree", std::to_string(line.evalCpWhite));
      }
    }
  }
  const analysis::AnalysisResult result = analysis::assembleAnalysis({fen, 13, 3, std::nullopt}, *analysis);
  if (!(result.winPercentWhite >= 0 && result.winPercentWhite <= 100)) failRoundTrip("win percentage outside 0…100", fen);
  return 0;
}
