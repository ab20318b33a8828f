// An API failure as the client sees it: an HTTP status and a French message, sent as {"error": "…"}.
#pragma once

#include <string>

namespace pawnforge::server {

// The status defaults to 400, so an error built with only a message is a bad request. Handlers
// pass both fields to errorAnswer.
struct ApiError {
  unsigned status = 400;
  std::string message;
};

// Handlers pass these shared French texts straight to errorAnswer as the error field, so editing
// one changes every answer that uses it.
inline constexpr const char* kMalformedJson = "Corps JSON invalide.";
inline constexpr const char* kBodyTooLarge = "Requête trop volumineuse.";
inline constexpr const char* kNotFound = "Ressource introuvable.";
inline constexpr const char* kMethodNotAllowed = "Méthode non autorisée.";
inline constexpr const char* kTooManyRequests = "Trop de requêtes, réessaie dans un instant.";
inline constexpr const char* kForbiddenOrigin = "Origine non autorisée.";
inline constexpr const char* kHeadersTooLarge = "En-têtes trop volumineux.";
inline constexpr const char* kBadHttpRequest = "Requête HTTP invalide.";
inline constexpr const char* kInternalError = "Erreur interne du serveur.";
inline constexpr const char* kBadPath = "Chemin invalide.";
inline constexpr const char* kForbiddenPath = "Accès refusé.";
inline constexpr const char* kForbiddenHost = "Hôte non autorisé.";
inline constexpr const char* kJsonRequired = "Type de contenu non pris en charge : envoie du JSON (application/json).";
// Sent with 429 when the engine service refuses a client that is already using its share, with the
// service's Retry-After.
inline constexpr const char* kClientBusy = "Trop d'analyses en cours pour toi, réessaie dans un instant.";
// Sent with 503, both for a refused or dropped job and for a cancelled search.
inline constexpr const char* kServerStopping = "Le serveur s'arrête, réessaie dans un instant.";
inline constexpr const char* kCoachBusy = "Le coach a trop de questions en attente, réessaie dans un instant.";
inline constexpr const char* kNoPlayableMove = "Aucun coup jouable dans ce PGN.";

}  // namespace pawnforge::server
