// The player's statistics: finished games played in the application (bot and online) only.
#pragma once

#include <string_view>

namespace pawnforge::library {

struct GameOutcome {
  std::string_view mode;          // "bot", "multiplayer", "chesscom", "imported"
  std::string_view playerResult;  // "win", "loss", "draw", or empty while unfinished
};

struct PlayerStats {
  int games = 0;
  int wins = 0;
  int draws = 0;
  int losses = 0;
};

void countGame(PlayerStats& stats, const GameOutcome& game);

// (wins + draws / 2) / games as a whole percentage, or -1 when no game counts.
int successRate(const PlayerStats& stats);

}  // namespace pawnforge::library
