// The command line of pawnforge-server.
#pragma once

#include <string>
#include <vector>

#include "chess/result.h"
#include "server/server_config.h"

namespace pawnforge::server {

inline constexpr const char* kUsage =
    "usage : pawnforge-server [--host ADRESSE] [--port PORT] [--web DOSSIER] [--engines N]\n"
    "                         [--queue N] [--rate-limit N_PAR_MINUTE] [--request-timeout SECONDES]\n"
    "                         [--engine-timeout MS] [--header-timeout SECONDES]\n"
    "                         [--idle-timeout SECONDES] [--client-connections N]\n"
    "                         [--client-engines N] [--client-work UNITÉS] [--allowed-host NOM]...\n"
    "                         [--trusted-proxy ADRESSE] [--stop-grace SECONDES]\n"
    "                         [--rooms-store FICHIER] [--room-frame-bytes N]\n"
    "                         [--room-messages N_PAR_SECONDE] [--room-connections N_PAR_ADRESSE]\n"
    "                         [--max-rooms N] [--room-spectators N] [--room-finished-life SECONDES]\n"
    "                         [--room-idle-life SECONDES] [--coach-url URL] [--coach-model NOM]\n"
    "                         [--coach-api ollama|openai] [--coach-api-key-file FICHIER]\n"
    "                         [--coach-timeout MS] [--chesscom-api URL] [--chesscom-contact TEXTE]\n"
    "                         [--chesscom-cache SECONDES] [--max-scans N] [--scan-depth N]\n";

// Defaults: the web mirror at <program dir>/../web, the Stockfish next to the program, one
// engine per processor. Fails with a French message naming the faulty option.
Result<ServerConfig, std::string> parseServerOptions(const std::vector<std::string>& args);

}  // namespace pawnforge::server
