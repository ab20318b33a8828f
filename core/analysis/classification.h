// Verdicts and accuracy of a move, judged on the mover's winning chances; per-side summaries.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "analysis/evaluation.h"
#include "chess/types.h"

namespace pawnforge::analysis {
using chess::Color;
}

namespace pawnforge::analysis {

enum class MoveClassification { Brilliant, Great, Best, Good, Inaccuracy, Mistake, Blunder, MissedWin };

std::string_view classificationName(MoveClassification c);  // "best", "missed_win", …
std::optional<MoveClassification> parseClassification(std::string_view name);

// Loss = max(0, before − after) in points of the mover's winning chance; upper bounds inclusive.
MoveClassification classifyMove(double moverBefore, double moverAfter);
// 103.1668·e^(−0.04354·loss) − 3.1669, clamped to 0…100, one decimal.
double moveAccuracy(double moverBefore, double moverAfter);

// Half-up rounding to one decimal, robust to binary noise (91.45 stays 91.5).
double roundToTenth(double value);

struct PlayedMove {
  Color mover = Color::White;
  Evaluation before;
  Evaluation after;
  std::string uci;
  std::string san;
  std::string bestUci;  // may be empty when the engine gave nothing
  std::string bestSan;
};

struct MoveJudgement {
  MoveClassification classification = MoveClassification::Best;
  double accuracy = 100;
  bool isEngineBest = false;
  Evaluation after;  // a mating move is scored as mate for the mover
};

// The engine's best is matched by UCI or by SAN (SAN brings both castling forms to O-O); an empty
// best never matches.
MoveJudgement judgeMove(const PlayedMove& move);

struct SideSummary {
  double accuracy = 100;
  int best = 0;
  int good = 0;
  int inaccuracy = 0;
  int mistake = 0;
  int blunder = 0;
};

SideSummary newSideSummary();

// Accumulates one side's judged moves; `summary()` gives the rounded mean.
class SideSummaryBuilder {
 public:
  void add(std::string_view classification, double accuracy);
  SideSummary summary() const;

 private:
  SideSummary counts_ = newSideSummary();
  double total_ = 0;
  int moves_ = 0;
};

struct ClassificationStyle {
  std::string_view key;         // best, good, inaccuracy, mistake, blunder
  std::string_view label;       // "Excellent", …
  std::string_view border;      // CSS colours
  std::string_view background;
  std::string_view dot;
};

// brilliant and great show as best, missed_win as blunder, anything unknown as good.
ClassificationStyle classificationStyle(std::string_view classification);

}  // namespace pawnforge::analysis
