// The report's figures from the reviews of the scanned games, counting the player's moves only.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>

#include "analysis/classification.h"
#include "diagnostic/scan.h"

namespace pawnforge::diagnostic {

namespace {

// How many of the largest drops become critical blunders.
constexpr std::size_t kCriticalBlunders = 5;
// Drops are measured between evaluations capped at ±10 pawns, so that a missed mate weighs as a
// lost queen and more, not as a hundred pawns.
constexpr int kEvalCapCp = 1000;
constexpr double kImpulsiveSpentSeconds = 2.5;
constexpr double kImpulsiveMinLeftSeconds = 60;
constexpr double kTimeTroubleSeconds = 20;

// NaN marks an unknown clock; the code tests it with std::isnan, because NaN fails every
// comparison.
constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN();

// The clock after ply `i`, or kUnknown.
double clockAt(const std::vector<std::optional<double>>& clocks, std::size_t i) {
  return i < clocks.size() && clocks[i] ? *clocks[i] : kUnknown;
}

// The values 0, 1 and 2 also index phaseSum.
enum Phase { kOpening, kMiddlegame, kEndgame };

// Full moves 1–10 opening, 11–26 middlegame, 27 and later endgame.
Phase phaseOf(int moveNumber) { return moveNumber <= 10 ? kOpening : moveNumber <= 26 ? kMiddlegame : kEndgame; }

int& phaseCount(PhaseCounts& counts, Phase phase) {
  return phase == kOpening ? counts.opening : phase == kMiddlegame ? counts.middlegame : counts.endgame;
}

// The full-move number written in a FEN (its sixth field), else the one the ply implies.
int moveNumberOf(std::string_view fen, int ply) {
  // Skips five space-separated fields, taking a run of spaces as one separator. In "… w KQkq - 0
  // 12" it stops at "12".
  std::size_t field = 0, pos = 0;
  while (field < 5 && pos < fen.size()) {
    if (fen[pos++] == ' ') {
      ++field;
      while (pos < fen.size() && fen[pos] == ' ') ++pos;
    }
  }
  int number = 0;
  std::size_t digits = 0;
  while (pos < fen.size() && fen[pos] >= '0' && fen[pos] <= '9' && digits < 6) {
    number = number * 10 + (fen[pos++] - '0');
    ++digits;
  }
  // When the FEN has no valid sixth field, the ply is used instead: ply 1 or 2 gives move 1, ply 3
  // gives move 2.
  return field == 5 && number > 0 ? number : (ply + 1) / 2;
}

// A missed win counts in every blunder figure and can become a critical blunder.
bool isBlunder(const std::string& classification) {
  return classification == "blunder" || classification == "missed_win";
}

int capped(int cp) { return std::clamp(cp, -kEvalCapCp, kEvalCapCp); }

// Classes not listed, such as "blitz", are shown as they are.
std::string timeClassWords(const std::string& timeClass) {
  if (timeClass == "rapid") return "rapide";
  if (timeClass == "daily") return "correspondance";
  if (timeClass == "classical") return "classique";
  return timeClass;
}

// The opponent is the colour the player did not have; an empty name becomes a generic placeholder.
std::string gameLabel(const ScanGamePlan& game) {
  const bool white = game.seen.playerColor == "white";
  const std::string& opponent = white ? game.seen.black : game.seen.white;
  std::string label = "Contre " + (opponent.empty() ? std::string("un adversaire inconnu") : opponent);
  const std::string words = timeClassWords(game.seen.timeClass);
  if (!words.empty()) label += " (" + words + ")";
  return label;
}

// points sums 1 per win, 0.5 per draw and 0 per loss.
struct OpeningTally {
  std::string eco, name;
  int games = 0;
  double points = 0;
};

// Which openings are shown as strong or fragile: enough games to mean something, a success rate
// on the right side of 50 %, the most telling first.
struct OpeningListRule {
  int minGames;
  double minRatePct;     // inclusive
  double belowRatePct;   // exclusive
  std::size_t maxEntries;
  bool highestFirst;
};
// The exclusive bound of 101 lets a 100 % rate in. The best list starts at 50 % and the weakest
// stops below it, so no opening can appear in both.
constexpr OpeningListRule kBestOpenings{2, 50, 101, 3, true};
constexpr OpeningListRule kWeakestOpenings{2, 0, 50, 3, false};

std::vector<OpeningFigures> openingList(const std::vector<OpeningFigures>& all, const OpeningListRule& rule) {
  std::vector<OpeningFigures> list;
  for (const auto& opening : all) {
    if (opening.games >= rule.minGames && opening.winRatePct >= rule.minRatePct &&
        opening.winRatePct < rule.belowRatePct) {
      list.push_back(opening);
    }
  }
  std::stable_sort(list.begin(), list.end(), [&](const OpeningFigures& a, const OpeningFigures& b) {
    // Best openings sort by falling rate and weakest by rising rate; at equal rates, more games
    // come first.
    if (a.winRatePct != b.winRatePct) return rule.highestFirst ? a.winRatePct > b.winRatePct : a.winRatePct < b.winRatePct;
    return a.games > b.games;  // the same rate over more games says more
  });
  if (list.size() > rule.maxEntries) list.resize(rule.maxEntries);
  return list;
}

// Rounded to a tenth; a zero total gives 0.
double percent(double part, double whole) { return whole > 0 ? analysis::roundToTenth(100.0 * part / whole) : 0; }

}  // namespace

ScanReport finishScan(const ScanPlan& plan, const std::vector<analysis::GameReview>& reviews) {
  ScanReport report;
  report.username = plan.username;
  report.skippedVariants = plan.skippedVariants;
  // Plans or reviews without a partner are ignored.
  const std::size_t count = std::min(plan.games.size(), reviews.size());
  report.gamesAnalyzed = static_cast<int>(count);

  std::array<double, 3> phaseSum{};
  double accuracySum = 0;
  int gamesWithMoves = 0;
  // The key is (eco, name), so one ECO code under two names is counted twice. The map order
  // decides the order of openings equal in both rate and games.
  std::map<std::pair<std::string, std::string>, OpeningTally> openings;
  struct Candidate {
    CriticalBlunder blunder;
    std::size_t game;
    int ply;
  };
  std::vector<Candidate> candidates;

  for (std::size_t g = 0; g < count; ++g) {
    const ScanGamePlan& game = plan.games[g];
    const analysis::GameReview& review = reviews[g];
    const chess::Color player = game.seen.playerColor == "white" ? chess::Color::White : chess::Color::Black;
    // An unset playerWon, for a draw or an unknown result, is scored as a draw.
    const double points = game.seen.playerWon == true ? 1 : game.seen.playerWon == false ? 0 : 0.5;
    if (points == 1) ++report.wins;
    else if (points == 0) ++report.losses;
    else ++report.draws;

    // The review's identification is preferred; the PGN tags are only a fallback.
    const auto& opening = review.opening ? review.opening : game.pgnOpening;
    if (opening) {
      OpeningTally& tally = openings[{opening->eco, opening->name}];
      tally.eco = opening->eco;
      tally.name = opening->name;
      ++tally.games;
      tally.points += points;
    }

    const std::string label = gameLabel(game);
    bool moved = false;
    for (std::size_t i = 0; i < review.plies.size(); ++i) {
      const analysis::ReviewedMove& move = review.plies[i];
      if (move.mover != player) continue;
      moved = true;
      const int moveNumber = moveNumberOf(move.fenBefore, move.ply);
      const Phase phase = phaseOf(moveNumber);
      phaseSum[phase] += move.accuracy;
      ++phaseCount(report.phaseMoves, phase);
      if (move.classification == "mistake") ++report.mistakes;
      if (!isBlunder(move.classification)) continue;
      ++report.blunders;
      ++phaseCount(report.phaseBlunders, phase);

      // Time spent = the side's previous clock − this clock + the increment.
      const double after = clockAt(game.clockSeconds, i);
      // Assumes the plies alternate, so the side's previous clock is the one after ply i−2, and
      // the start clock for its first move. Before 95, after 94 and increment 0 give 1 second
      // spent with more than 60 left, so the blunder is impulsive.
      const double before = i >= 2 ? clockAt(game.clockSeconds, i - 2) : game.startClockSeconds.value_or(kUnknown);
      if (!std::isnan(before) && !std::isnan(after)) {
        const double spent = before - after + game.incrementSeconds;
        if (spent < kImpulsiveSpentSeconds && before > kImpulsiveMinLeftSeconds) ++report.impulsiveBlunders;
      }
      // Only the clock before the move is needed here. Time trouble needs under 20 seconds and
      // impulsive needs over 60, so a blunder is never counted in both.
      if (!std::isnan(before) && before < kTimeTroubleSeconds) ++report.timeTroubleBlunders;

      // The review keeps the evaluation after each move; before the first one the start counts as level.
      const int cpBefore = i > 0 ? review.plies[i - 1].evalCpWhite : 0;
      const int sign = player == chess::Color::White ? 1 : -1;
      // For white, +300 before and −1500 after (capped at −1000) gives 13.0 pawns. For black the
      // sign flips, and a move that improves the evaluation counts as 0.
      const double drop = std::max(0, sign * (capped(cpBefore) - capped(move.evalCpWhite))) / 100.0;
      CriticalBlunder blunder;
      blunder.gameLabel = label;
      blunder.gameId = game.seen.id;
      blunder.moveNumber = moveNumber;
      blunder.playedSan = move.san;
      blunder.evalDropPawns = analysis::roundToTenth(drop);
      blunder.fenBefore = move.fenBefore;
      blunder.bestUci = move.bestUci;
      blunder.playerColor = game.seen.playerColor;
      candidates.push_back({std::move(blunder), g, move.ply});
    }
    // Only games in which the player moved enter the overall accuracy.
    if (moved) {
      accuracySum += player == chess::Color::White ? review.whiteSummary.accuracy : review.blackSummary.accuracy;
      ++gamesWithMoves;
    }
  }

  // With 10 games, 6 wins and 2 draws give (6 + 1) / 10 = 70.0 %.
  report.overallWinRatePct = percent(report.wins + 0.5 * report.draws, static_cast<double>(count));
  report.overallAccuracy = gamesWithMoves > 0 ? analysis::roundToTenth(accuracySum / gamesWithMoves) : 0;
  auto phaseAccuracy = [&](Phase phase) {
    const int moves = phaseCount(report.phaseMoves, phase);
    // A phase in which the player made no move reports 100.
    return moves > 0 ? analysis::roundToTenth(phaseSum[phase] / moves) : 100.0;
  };
  report.phaseAccuracy = {phaseAccuracy(kOpening), phaseAccuracy(kMiddlegame), phaseAccuracy(kEndgame)};

  std::vector<OpeningFigures> all;
  for (const auto& [key, tally] : openings) {
    all.push_back({tally.eco, tally.name, tally.games, percent(tally.points, tally.games)});
  }
  report.bestOpenings = openingList(all, kBestOpenings);
  report.weakestOpenings = openingList(all, kWeakestOpenings);

  // The biggest drops first; equal drops in the order of the games (newest first), then of the moves.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    // Ties fall back to the games' order, newest first after planScan's sort, then to the move
    // order.
    if (a.blunder.evalDropPawns != b.blunder.evalDropPawns) return a.blunder.evalDropPawns > b.blunder.evalDropPawns;
    if (a.game != b.game) return a.game < b.game;
    return a.ply < b.ply;
  });
  for (std::size_t i = 0; i < candidates.size() && i < kCriticalBlunders; ++i) {
    report.criticalBlunders.push_back(std::move(candidates[i].blunder));
  }

  // The coach texts are built from the finished figures, so this call must come after every figure
  // is set.
  writeCoachTextsFromFigures(report);
  return report;
}

}  // namespace pawnforge::diagnostic
