// Chess.com games fetched through the server become library entries.
#pragma once

#include <optional>
#include <string>

#include "library/saved_game.h"

namespace pawnforge::library {

// One of a player's recent games as the server sends it.
struct RecentGame {
  std::string id;
  std::string white;
  std::string black;
  std::optional<double> whiteRating;
  std::optional<double> blackRating;
  std::string resultText;
  std::string timeClass;
  std::optional<bool> playerWon;  // none: a draw
  std::string playerColor;        // "white" or "black"
  double endTime = 0;             // seconds since the epoch
  std::string pgn;
};

// The library entry "cc_{id}" of a recent game, its time the game's end, its names
// "{name} ({rating})"; nothing when the game has no id or lacks a rating. `playedAt` is that
// instant as the page writes it (the "fr-FR" locale's date and time).
std::optional<SavedGame> chessComEntry(const RecentGame& game, std::string playedAt);

}  // namespace pawnforge::library
