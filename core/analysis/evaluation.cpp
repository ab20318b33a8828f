/*
 * Converts engine output into White-relative evaluations. parseUciInfoLines keeps the deepest info
 * line per multipv index, flips mover-relative scores by the side to move, and adds SAN for each
 * principal variation. assembleAnalysis then takes the first line's score as the headline and adds
 * the opening name. winPercent maps centipawns to a 0–100 chance, and displayedEvaluation chooses
 * which known evaluation the board shows.
 */
#include "analysis/evaluation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

#include "analysis/uci_info.h"
#include "chess/notation.h"
#include "chess/rules.h"

namespace pawnforge::analysis {

using chess::Color;

Evaluation neutralEvaluation() { return {0, std::nullopt, 50}; }

int moverCentipawnsForMate(int mate) {
  // Nearer mates score higher for the winner: mate 1 gives 9990, mate 3 gives 9970, and mate −2
  // gives −10000 + 20 = −9980.
  if (mate > 0) return 10000 - 10 * mate;
  if (mate < 0) return -10000 - 10 * mate;
  return -10000;
}

double winPercent(double centipawnsWhite) {
  double cp = std::clamp(centipawnsWhite, -1500.0, 1500.0);
  // Logistic curve: cp 0 gives 50, and cp 300 gives 50 + 50·(2/(1 + e^(−1.105)) − 1) ≈ 75.1.
  return 50 + 50 * (2 / (1 + std::exp(-0.00368208 * cp)) - 1);
}

namespace {

// pos is taken by value, so playing the line leaves the caller's position untouched. Conversion
// stops at the first unreadable or illegal move and returns the legal prefix.
std::vector<std::string> sanLine(chess::Position pos, const std::vector<std::string>& movesUci) {
  std::vector<std::string> san;
  for (const auto& text : movesUci) {
    auto move = chess::readUciMove(text);
    if (!move || !pos.isLegal(*move)) break;
    san.push_back(chess::writeSan(pos, *move));
    pos.play(*move);
  }
  return san;
}

}  // namespace

Result<std::vector<std::string>, std::string> uciToSanLine(std::string_view fen,
                                                           const std::vector<std::string>& movesUci) {
  auto pos = chess::positionFromFen(fen);
  if (!pos) return fail(pos.error());
  return sanLine(*pos, movesUci);
}

Result<LineAnalysis, std::string> parseUciInfoLines(std::string_view fen, const std::vector<std::string>& rawLines) {
  std::map<int, UciInfo> best;  // by multipv index, ordered
  for (const auto& raw : rawLines) {
    auto info = readUciInfoLine(raw);
    if (!info) continue;
    auto found = best.find(info->multipv);
    // Using >= lets a later line of equal depth replace an earlier one, so the last report at the
    // deepest depth wins.
    if (found == best.end() || info->depth >= found->second.depth) best[info->multipv] = std::move(*info);
  }

  auto pos = chess::positionFromFen(fen);
  LineAnalysis analysis;
  if (pos) {
    analysis.turn = pos->turn();
  } else {
    // Lines cannot be signed or converted without a position, so the FEN error is returned only
    // when lines exist. Otherwise the turn is read from the field after the first space.
    if (!best.empty()) return fail(pos.error());
    auto space = fen.find(' ');
    analysis.turn = (space != std::string_view::npos && fen.substr(space + 1, 1) == "b") ? Color::Black : Color::White;
  }
  const int sign = analysis.turn == Color::White ? 1 : -1;
  for (auto& [multipv, info] : best) {
    EngineLine line;
    line.multipv = multipv;
    // Example: with Black to move, an info score of cp 40 becomes evalCpWhite −40.
    line.evalCpWhite = sign * info.moverCentipawns;
    if (info.moverMate) line.mateWhite = sign * *info.moverMate;
    line.pvUci = std::move(info.pv);
    line.bestUci = line.pvUci.front();
    line.pvSan = sanLine(*pos, line.pvUci);
    // If the first PV move is not legal, bestSan falls back to the UCI text.
    line.bestSan = line.pvSan.empty() ? line.bestUci : line.pvSan.front();
    analysis.lines.push_back(std::move(line));
  }
  return analysis;
}

AnalysisResult assembleAnalysis(const AnalysisRequest& request, const LineAnalysis& analysis) {
  AnalysisResult result;
  result.fen = request.fen;
  result.turn = analysis.turn;
  if (!analysis.lines.empty()) {
    // The headline comes from the lowest multipv. With no lines it stays 0, with win percent 50.
    result.evalCpWhite = analysis.lines.front().evalCpWhite;
    result.mateWhite = analysis.lines.front().mateWhite;
  }
  result.winPercentWhite = winPercent(result.evalCpWhite);
  if (request.movesSan) result.opening = chess::identifyOpening(*request.movesSan);
  result.lines = analysis.lines;
  return result;
}

Evaluation displayedEvaluation(std::string_view currentFen, const std::optional<EvaluatedFen>& reviewedMove,
                               const std::optional<EvaluatedFen>& latestAnalysis, const Evaluation& lastShown) {
  if (auto pos = chess::tryPositionFromFen(currentFen)) {
    if (pos->isCheckmate()) {
      // Checkmate overrides everything: if Black is to move, Black is mated, so White gets 10000
      // and 100%.
      return pos->turn() == Color::Black ? Evaluation{10000, 0, 100} : Evaluation{-10000, 0, 0};
    }
    if (pos->isEnd()) return neutralEvaluation();
  }
  // A reviewed move's evaluation wins over live analysis when both match the FEN; an entry for
  // another FEN is ignored.
  if (reviewedMove && reviewedMove->fen == currentFen) return reviewedMove->evaluation;
  if (latestAnalysis && latestAnalysis->fen == currentFen) return latestAnalysis->evaluation;
  return lastShown;
}

}  // namespace pawnforge::analysis
