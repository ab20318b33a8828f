/*
 * Validates a saved entry member by member, derives its order key with defaults for absent
 * members, and writes the French refusal for a backup game with an unreadable member.
 */
#include "library/saved_game.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

namespace pawnforge::library {
namespace {

// An absent value passes; a present one must equal one of the choices exactly.
bool isOneOf(const std::optional<std::string>& value, std::initializer_list<std::string_view> choices) {
  return !value || std::find(choices.begin(), choices.end(), *value) != choices.end();
}

bool isFinite(double value) { return std::isfinite(value); }

}  // namespace

std::string savedGameFault(const SavedGame& game) {
  // The first failing member, in this order, is the answer, so a game with several faults reports
  // only the earliest.
  if (game.id.empty()) return "id";
  if (game.timestamp && !isFinite(*game.timestamp)) return "timestamp";
  if (!isOneOf(game.mode, {"bot", "multiplayer", "chesscom", "imported"})) return "mode";
  if (!isOneOf(game.playerResult, {"win", "loss", "draw"})) return "playerResult";
  if (!isOneOf(game.playerColor, {"white", "black"})) return "playerColor";
  if (game.accuracy && (!isFinite(game.accuracy->white) || !isFinite(game.accuracy->black))) return "accuracy";
  if (game.bot && !isFinite(game.bot->elo)) return "bot";
  return {};
}

EntryKey entryKey(const SavedGame& game) {
  EntryKey key;
  key.id = game.id;
  // An absent timestamp sorts as 0, and an absent inProgress counts as finished.
  key.timestamp = game.timestamp.value_or(0);
  key.inProgress = game.inProgress.value_or(false);
  return key;
}

std::string backupGameFaultMessage(std::size_t index, std::string_view field) {
  // The game number is shown from 1: index 0 reads "n° 1".
  return "Sauvegarde invalide : la partie n° " + std::to_string(index + 1) + " a un champ « " + std::string(field) +
         " » illisible. Rien n'a été modifié.";
}

}  // namespace pawnforge::library
