/*
 * Counts finished games by result, skipping Chess.com and imported games, and turns the counts
 * into a rounded success percentage.
 */
#include "library/statistics.h"

#include <cmath>

namespace pawnforge::library {

void countGame(PlayerStats& stats, const GameOutcome& game) {
  if (game.mode == "chesscom" || game.mode == "imported") return;
  if (game.playerResult == "win") {
    ++stats.wins;
  } else if (game.playerResult == "draw") {
    ++stats.draws;
  } else if (game.playerResult == "loss") {
    ++stats.losses;
  } else {
    // An empty or unknown result counts for nothing, not even as a game.
    return;
  }
  ++stats.games;
}

int successRate(const PlayerStats& stats) {
  if (stats.games == 0) return -1;
  // Draws count half: 3 wins and 2 draws in 6 games give 4 / 6 = 66.67, rounded to 67.
  return static_cast<int>(std::lround((stats.wins + stats.draws / 2.0) / stats.games * 100.0));
}

}  // namespace pawnforge::library
