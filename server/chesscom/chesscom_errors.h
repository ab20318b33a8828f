// The French messages of the Chess.com endpoints.
#pragma once

#include <string>
#include <string_view>

namespace pawnforge::server {

// Builds the not-found message with the name inserted between double quotes as given, without
// escaping; for the name Abc it reads Profil Chess.com "Abc" introuvable.
inline std::string unknownPlayerMessage(std::string_view name) {
  return "Profil Chess.com \"" + std::string(name) + "\" introuvable.";
}
// loadPlayer also answers with this message, with a 502, when the profile body cannot be read as a
// player.
inline constexpr const char* kChessComUnreachable = "Chess.com ne répond pas, réessaie dans un instant.";
inline constexpr const char* kChessComThrottled =
    "Chess.com reçoit trop de demandes de notre part, réessaie dans une minute.";
inline constexpr const char* kChessComBadCharacters = "Le pseudo Chess.com contient des caractères invalides.";
// The range matches kMaxProfileGames, which readProfileQuery checks before it returns this text.
inline constexpr const char* kChessComBadLimit = "Le nombre de parties doit être un nombre entier de 1 à 50.";
inline constexpr const char* kScanAlreadyRunning =
    "Un diagnostic est déjà en cours pour toi : attends qu'il se termine.";
inline constexpr const char* kScansBusy = "Trop de diagnostics en cours sur le serveur, réessaie dans un instant.";
inline constexpr const char* kChessComBusy = "Trop de demandes Chess.com en attente, réessaie dans un instant.";
inline constexpr const char* kScanNoGames = "Aucune partie d'échecs standard récente à analyser pour ce joueur.";

}  // namespace pawnforge::server
