/*
 * Judges a played move on the mover's winning chance. judgeMove turns White's centipawns into win
 * percent and flips it for Black. It then gets a verdict from the loss through classifyMove and a
 * score through moveAccuracy. SideSummaryBuilder folds per-move verdict names and accuracies into
 * counts and a rounded mean, and classificationStyle maps verdict names to display colours. Both
 * name conversions index kNames by position, so its order must match the MoveClassification enum.
 */
#include "analysis/classification.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace pawnforge::analysis {

namespace {

constexpr std::array<std::string_view, 8> kNames = {"brilliant", "great",   "best",    "good",
                                                    "inaccuracy", "mistake", "blunder", "missed_win"};

// A move that raises the mover's chances counts as zero loss, never negative.
double lossOf(double before, double after) { return std::max(0.0, before - after); }

}  // namespace

std::string_view classificationName(MoveClassification c) { return kNames[static_cast<int>(c)]; }

std::optional<MoveClassification> parseClassification(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i)
    if (kNames[i] == name) return static_cast<MoveClassification>(i);
  return std::nullopt;
}

// The 1e-9 nudge pushes values stored just below a half over it. Example: 0.25 gives floor(2.5 +
// 0.5) = 3, so 0.3.
double roundToTenth(double value) { return std::floor(value * 10 + 0.5 + 1e-9) / 10; }

// Example: before 60 and after 52 give loss 8, an inaccuracy; a loss of exactly 10 is still an
// inaccuracy.
MoveClassification classifyMove(double moverBefore, double moverAfter) {
  double loss = lossOf(moverBefore, moverAfter);
  if (loss <= 2) return MoveClassification::Best;
  if (loss <= 5) return MoveClassification::Good;
  if (loss <= 10) return MoveClassification::Inaccuracy;
  if (loss <= 20) return MoveClassification::Mistake;
  return MoveClassification::Blunder;
}

double moveAccuracy(double moverBefore, double moverAfter) {
  double loss = lossOf(moverBefore, moverAfter);
  // Loss 0 gives 103.1668 − 3.1669 = 99.9999, which rounds to 100.0. Loss 8 gives 103.1668·0.7059
  // − 3.1669 ≈ 69.7.
  double raw = 103.1668 * std::exp(-0.04354 * loss) - 3.1669;
  return roundToTenth(std::clamp(raw, 0.0, 100.0));
}

MoveJudgement judgeMove(const PlayedMove& move) {
  MoveJudgement judgement;
  judgement.after = move.after;
  // A SAN containing '#' is checkmate, so the engine's after-score is replaced by a full mate for
  // the mover.
  if (move.san.find('#') != std::string::npos) {
    int sign = move.mover == Color::White ? 1 : -1;
    judgement.after = Evaluation{10000 * sign, 0, winPercent(10000 * sign)};
  }
  judgement.isEngineBest = (!move.bestUci.empty() && move.uci == move.bestUci) ||
                           (!move.bestSan.empty() && move.san == move.bestSan);
  // An engine-best move keeps the defaults, Best with accuracy 100, and no loss is computed.
  if (judgement.isEngineBest) return judgement;

  double before = winPercent(move.before.evalCpWhite);
  double after = winPercent(judgement.after.evalCpWhite);
  // Win percent is White's, so Black's chances are its complement; the loss is then measured the
  // same way for both sides.
  if (move.mover == Color::Black) {
    before = 100 - before;
    after = 100 - after;
  }
  judgement.classification = classifyMove(before, after);
  judgement.accuracy = moveAccuracy(before, after);
  return judgement;
}

SideSummary newSideSummary() { return SideSummary{}; }

void SideSummaryBuilder::add(std::string_view classification, double accuracy) {
  total_ += accuracy;
  ++moves_;
  auto verdict = parseClassification(classification);
  // brilliant and great count as best, while missed_win and any unknown name count as blunder.
  switch (verdict.value_or(MoveClassification::Blunder)) {
    case MoveClassification::Brilliant:
    case MoveClassification::Great:
    case MoveClassification::Best: ++counts_.best; break;
    case MoveClassification::Good: ++counts_.good; break;
    case MoveClassification::Inaccuracy: ++counts_.inaccuracy; break;
    case MoveClassification::Mistake: ++counts_.mistake; break;
    default: ++counts_.blunder; break;
  }
}

SideSummary SideSummaryBuilder::summary() const {
  SideSummary result = counts_;
  // With no moves, the side's accuracy is 100, the same as the SideSummary default.
  result.accuracy = moves_ ? roundToTenth(total_ / moves_) : 100;
  return result;
}

ClassificationStyle classificationStyle(std::string_view classification) {
  static constexpr ClassificationStyle kBest{"best", "Excellent", "#10b981", "rgba(6, 78, 59, 0.35)", "#10b981"};
  static constexpr ClassificationStyle kGood{"good", "Bon coup", "#38bdf8", "rgba(12, 74, 110, 0.35)", "#38bdf8"};
  static constexpr ClassificationStyle kInaccuracy{"inaccuracy", "Imprécision", "#facc15", "rgba(113, 63, 18, 0.35)",
                                                   "#facc15"};
  static constexpr ClassificationStyle kMistake{"mistake", "Erreur", "#fb923c", "rgba(124, 45, 18, 0.35)", "#fb923c"};
  static constexpr ClassificationStyle kBlunder{"blunder", "Grosse erreur", "#ef4444", "rgba(127, 29, 29, 0.5)",
                                                "#ef4444"};
  auto verdict = parseClassification(classification);
  if (!verdict) return kGood;
  switch (*verdict) {
    case MoveClassification::Brilliant:
    case MoveClassification::Great:
    case MoveClassification::Best: return kBest;
    case MoveClassification::Good: return kGood;
    case MoveClassification::Inaccuracy: return kInaccuracy;
    case MoveClassification::Mistake: return kMistake;
    case MoveClassification::Blunder:
    case MoveClassification::MissedWin: return kBlunder;
  }
  // Reached only for an enum value outside the listed cases.
  return kGood;
}

}  // namespace pawnforge::analysis
