// Whole-game review as two pure steps around the engine: planReview lists the positions to
// analyse, assembleReview judges every move from those analyses.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/classification.h"
#include "analysis/evaluation.h"
#include "chess/openings.h"
#include "chess/result.h"

namespace pawnforge::analysis {

struct ReviewHeaders {
  std::string white = "Blancs";
  std::string black = "Noirs";
  std::optional<std::string> whiteElo;
  std::optional<std::string> blackElo;
  std::optional<std::string> result;
  std::optional<std::string> date;
};

struct ReviewedMove {
  int ply = 0;
  Color mover = Color::White;
  std::string san;
  std::string uci;
  std::string fenBefore;
  std::string fenAfter;
  int evalCpWhite = 0;
  std::optional<int> mateWhite;
  double winPercentWhite = 50;
  double accuracy = 100;
  std::string classification;
  std::string bestSan;
  std::string bestUci;
  std::string playedText;
  std::string bestText;
  std::string commentFr;
};

struct GameReview {
  ReviewHeaders headers;
  std::optional<chess::OpeningName> opening;
  SideSummary whiteSummary;
  SideSummary blackSummary;
  std::vector<ReviewedMove> plies;
};

constexpr int kMaxReviewedPlies = 140;
constexpr int kReviewDepth = 8;

// Tags found anywhere in the text, names case-insensitive; empty values count as absent.
ReviewHeaders readPgnHeaders(std::string_view pgn);

struct ReviewPly {
  std::string san;
  std::string uci;
};

struct ReviewPlan {
  ReviewHeaders headers;
  std::optional<chess::OpeningName> opening;
  std::vector<ReviewPly> plies;     // at most 140
  std::vector<std::string> fens;    // start position then the position after each ply
};

// Fails only when the PGN's FEN tag names an illegal position.
Result<ReviewPlan, std::string> planReview(std::string_view pgn);

// `analyses[i]` answers `plan.fens[i]` (depth 8, one line).
GameReview assembleReview(const ReviewPlan& plan, const std::vector<LineAnalysis>& analyses);

}  // namespace pawnforge::analysis
