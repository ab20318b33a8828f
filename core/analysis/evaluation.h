// How engine evaluations are represented (White's view, mates folded into centipawns), how raw
// UCI output becomes engine lines, and how one analysis result is assembled.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/openings.h"
#include "chess/result.h"
#include "chess/types.h"

namespace pawnforge::analysis {

struct Evaluation {
  int evalCpWhite = 0;
  std::optional<int> mateWhite;
  double winPercentWhite = 50;
  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

Evaluation neutralEvaluation();

struct EngineLine {
  int multipv = 1;
  int evalCpWhite = 0;
  std::optional<int> mateWhite;
  std::string bestUci;
  std::string bestSan;
  std::vector<std::string> pvUci;
  std::vector<std::string> pvSan;
};

struct LineAnalysis {
  chess::Color turn = chess::Color::White;
  std::vector<EngineLine> lines;  // ascending multipv
};

struct AnalysisRequest {
  std::string fen;
  int depth = 13;
  int multipv = 3;
  std::optional<std::vector<std::string>> movesSan;
};

struct AnalysisResult {
  std::string fen;
  chess::Color turn = chess::Color::White;
  int evalCpWhite = 0;
  std::optional<int> mateWhite;
  double winPercentWhite = 50;
  std::optional<chess::OpeningName> opening;
  std::vector<EngineLine> lines;
  Evaluation evaluation() const { return {evalCpWhite, mateWhite, winPercentWhite}; }
};

// Mover-relative centipawns of an engine score: cp N → N; mate N → ±(10000 − 10·|N|); mate 0 → −10000.
int moverCentipawnsForMate(int mate);

// 50 + 50·(2 / (1 + e^(−0.00368208·cp)) − 1), cp clamped to ±1500. Not rounded.
double winPercent(double centipawnsWhite);

// SAN of the UCI moves as far as they are legal in sequence. Fails with the FEN messages.
Result<std::vector<std::string>, std::string> uciToSanLine(std::string_view fen,
                                                           const std::vector<std::string>& movesUci);

// Never fails on malformed engine text (such lines are skipped). The side to move comes from the
// parsed position, so unusual FEN spacing cannot invert the signs; an unreadable FEN fails with
// the FEN messages when there is a line to convert.
Result<LineAnalysis, std::string> parseUciInfoLines(std::string_view fen, const std::vector<std::string>& rawLines);

// The pure part of a full analysis: the request and the analyser's answer give the result.
AnalysisResult assembleAnalysis(const AnalysisRequest& request, const LineAnalysis& analysis);

// A known evaluation of one position (a reviewed move's position after, or an analysis result).
struct EvaluatedFen {
  std::string fen;
  Evaluation evaluation;
};

// The evaluation the board shows for `currentFen`: checkmate, other game end, the reviewed move
// that ends in this FEN, the latest analysis of this FEN, else the one shown last.
Evaluation displayedEvaluation(std::string_view currentFen, const std::optional<EvaluatedFen>& reviewedMove,
                               const std::optional<EvaluatedFen>& latestAnalysis, const Evaluation& lastShown);

}  // namespace pawnforge::analysis
