// One entry of the saved-games library, and the library's rules on it: what makes an entry
// usable, its place in the order, the backup's messages and the public profile's limits.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "library/library_order.h"

namespace pawnforge::library {

struct GameAccuracy {
  double white = 0;
  double black = 0;
};

struct BotOpponent {
  double elo = 0;
  std::string playstyle;
};

// Every member but `id` and `pgn` may be absent in a stored entry (older versions, hand edits).
struct SavedGame {
  std::string id;
  std::optional<double> timestamp;  // milliseconds; absent sorts as 0
  std::optional<std::string> playedAt;
  std::optional<std::string> mode;  // "bot", "multiplayer", "chesscom", "imported"
  std::optional<std::string> whiteName;
  std::optional<std::string> blackName;
  std::optional<std::string> resultLabel;
  std::optional<std::string> playerResult;  // "win", "loss", "draw"
  std::optional<std::string> playerColor;   // "white", "black"
  std::optional<bool> inProgress;
  std::optional<std::string> openingName;
  std::optional<GameAccuracy> accuracy;
  std::optional<BotOpponent> bot;
  std::string pgn;
  // Members this version does not know, as they came (name, JSON text): a library written by a
  // newer version keeps them.
  std::vector<std::pair<std::string, std::string>> otherMembers;
};

// An empty text when the entry's values are usable, else the name of the first faulty member:
// a non-empty id, a known mode, result and colour, finite numbers.
std::string savedGameFault(const SavedGame& game);

// Its key in the library order.
EntryKey entryKey(const SavedGame& game);

inline constexpr std::string_view kNotABackup = "Ce fichier n'est pas une sauvegarde Pawnforge.";
inline constexpr std::string_view kBackupNotJson = "Fichier illisible : ce n'est pas un fichier JSON.";
inline constexpr std::string_view kBackupSettingsUnreadable =
    "Sauvegarde invalide : les réglages ne sont pas lisibles. Rien n'a été modifié.";
inline constexpr std::string_view kBackupGamesUnreadable =
    "Sauvegarde invalide : la liste des parties n'est pas lisible. Rien n'a été modifié.";

// The refusal of a backup whose game at `index` (from 0) has the member `field` unreadable.
std::string backupGameFaultMessage(std::size_t index, std::string_view field);

// The room protocol's limits on the public profile's texts, in characters.
struct ProfileLimits {
  static constexpr std::size_t avatar = 20;
  static constexpr std::size_t color = 20;
  static constexpr std::size_t bio = 160;
  static constexpr std::size_t favoriteOpening = 60;
  static constexpr std::size_t chessComUsername = 40;
};

}  // namespace pawnforge::library
