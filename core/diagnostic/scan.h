// The multi-game scan of a Chess.com player as pure steps around the engine: planScan lists the
// games and positions to analyse, finishScan turns their reviews into the report's figures.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/review.h"
#include "chess/result.h"
#include "coach/coach_prompt.h"
#include "diagnostic/chesscom_api.h"
#include "library/chesscom_games.h"

namespace pawnforge::diagnostic {

constexpr int kDefaultScanGames = 25;
constexpr int kMinScanGames = 5;
constexpr int kMaxScanGames = 50;

struct ScanRequest {
  std::string username;
  int maxGames = kDefaultScanGames;
};

// A Chess.com name as typed: trimmed, 2 to 40 code points, no control character; the error is a
// French message for a 400 answer.
Result<std::string, std::string> readChessComUsername(std::string_view typed);

// A POST body {"username", "maxGames"}: username trimmed, 2 to 40 code points; maxGames a whole
// number from 5 to 50, absent = 25. The error is a French message for a 400 answer.
Result<ScanRequest, std::string> readScanRequest(std::string_view body);

struct ScanGamePlan {
  ArchivedGame game;
  library::RecentGame seen;      // the same game from the player's side
  analysis::ReviewPlan review;   // the positions to analyse
  // Per ply of `review.plies`: the mover's clock after the move, from the [%clk h:mm:ss] comments.
  std::vector<std::optional<double>> clockSeconds;
  int incrementSeconds = 0;                  // from the time control ("180+2")
  std::optional<double> startClockSeconds;   // each side's clock before its first move ("180+2" → 180)
  std::optional<chess::OpeningName> pgnOpening;  // from the PGN's ECO and ECOUrl tags
};

struct ScanPlan {
  std::string username;               // as requested
  std::vector<ScanGamePlan> games;    // the player's newest maxGames games that are standard chess
  int skippedVariants = 0;            // among those newest games, the ones of other variants
  int unreadableGames = 0;            // standard games whose PGN names an illegal start position
};

// The player's newest `request.maxGames` games (names compared case-insensitively); games of
// other variants among them are counted, not planned.
ScanPlan planScan(std::vector<ArchivedGame> games, const ScanRequest& request);

// The clock written in a move comment ("[%clk 0:02:57.3]" → 177.3 seconds), or nothing.
std::optional<double> clockFromComment(std::string_view comment);

struct PhaseFigures {
  double opening = 100, middlegame = 100, endgame = 100;
};
struct PhaseCounts {
  int opening = 0, middlegame = 0, endgame = 0;
};

struct OpeningFigures {
  std::string eco, name;
  int games = 0;
  double winRatePct = 0;
};

// A blunder to practise; the drop is measured between evaluations capped at ±10 pawns.
struct CriticalBlunder {
  std::string gameLabel;   // "Contre {opponent} ({time class})"
  std::string gameId;
  int moveNumber = 1;      // full-move number
  std::string playedSan;
  double evalDropPawns = 0;
  std::string fenBefore;
  std::string bestUci;
  std::string playerColor;  // "white" or "black"
};

struct ScanReport {
  std::string username;
  int gamesAnalyzed = 0;
  int skippedVariants = 0;
  double overallWinRatePct = 0;  // (wins + ½ draws) / games
  double overallAccuracy = 0;    // mean of the player's game accuracies
  std::optional<std::string> coachSynthesis;
  std::vector<std::string> trainingPriorities;
  PhaseFigures phaseAccuracy;    // a phase without any move of the player stays at 100
  PhaseCounts phaseBlunders;
  PhaseCounts phaseMoves;        // the player's moves per phase
  std::vector<OpeningFigures> bestOpenings, weakestOpenings;
  // Time spent on a move = the side's previous clock (its starting time before its first move)
  // − its clock after the move + the increment. Impulsive: under 2.5 s spent with more than 60 s
  // on the clock before the move. Time trouble: under 20 s on the clock before the move.
  int impulsiveBlunders = 0;
  int timeTroubleBlunders = 0;
  int wins = 0, draws = 0, losses = 0;
  int blunders = 0, mistakes = 0;  // the player's, over all games
  std::vector<CriticalBlunder> criticalBlunders;
};

// `reviews[i]` is the review (assembleReview) of `plan.games[i]`. Only the player's moves count;
// phases go by full-move number (1–10, 11–26, 27+); openings by the review's identification, else
// the PGN's tags, shown when played at least twice (strong from 50 %, fragile below, 3 at most
// each); the 5 biggest drops are the critical blunders. The coach texts are the figures-only ones.
ScanReport finishScan(const ScanPlan& plan, const std::vector<analysis::GameReview>& reviews);

// The synthesis and the three training priorities from the figures alone (French, "tu").
void writeCoachTextsFromFigures(ScanReport& report);

// A prompt for the coach's language model asking for the synthesis from the figures.
coach::CoachPrompt scanSynthesisPrompt(const ScanReport& report);
// The model's answer as the synthesis; an empty or unusable answer keeps the figures-only one.
void useModelSynthesis(ScanReport& report, std::string_view modelText);

// The ScanReport JSON text the page reads.
std::string scanReportJson(const ScanReport& report);

}  // namespace pawnforge::diagnostic
