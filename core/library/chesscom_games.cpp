/*
 * Turns a recent game into a library entry. It checks the id, both ratings and the end time, then
 * fills the entry, writing each rating the way JavaScript prints a number.
 */
#include "library/chesscom_games.h"

#include <cmath>
#include <cstdio>

namespace pawnforge::library {
namespace {

// A rating as JavaScript writes a number: whole ones without a decimal part.
std::string ratingText(double rating) {
  // Whole ratings below 1e15 fit a long long exactly, so 1500.0 becomes "1500" rather than
  // std::to_string's "1500.000000".
  if (std::floor(rating) == rating && std::fabs(rating) < 1e15) return std::to_string(static_cast<long long>(rating));
  char text[32];
  // Other ratings keep up to 15 significant digits: 1512.5 gives "1512.5".
  std::snprintf(text, sizeof text, "%.15g", rating);
  return text;
}

}  // namespace

std::optional<SavedGame> chessComEntry(const RecentGame& game, std::string playedAt) {
  // Seconds become milliseconds; an infinite or NaN end time is refused by the check below.
  const double timestamp = game.endTime * 1000;
  if (game.id.empty() || !game.whiteRating || !game.blackRating || !std::isfinite(timestamp)) return std::nullopt;
  SavedGame entry;
  entry.id = "cc_" + game.id;
  entry.timestamp = timestamp;
  entry.playedAt = std::move(playedAt);
  entry.mode = "chesscom";
  entry.whiteName = game.white + " (" + ratingText(*game.whiteRating) + ")";
  entry.blackName = game.black + " (" + ratingText(*game.blackRating) + ")";
  entry.resultLabel = game.timeClass;
  // No playerWon means a draw; true gives "win", false "loss".
  entry.playerResult = !game.playerWon ? "draw" : *game.playerWon ? "win" : "loss";
  entry.playerColor = game.playerColor;
  entry.pgn = game.pgn;
  return entry;
}

}  // namespace pawnforge::library
