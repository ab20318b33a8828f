// A player's records read from Chess.com through the client: the profile with its ratings, and
// the newest games from the monthly archives (as many months as needed, newest first).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "chess/result.h"
#include "diagnostic/chesscom_api.h"
#include "server/chesscom/chesscom_client.h"

namespace pawnforge::server {

// Archives further back than this many months are not read, whatever is still missing.
inline constexpr std::size_t kMaxArchiveMonths = 36;

struct PlayerRecords {
  diagnostic::ChessComPlayer player;
  diagnostic::ChessComRatings ratings;
};

// The player's profile and ratings; a 404 failure names `name` as asked.
Result<PlayerRecords, ChessComFailure> loadPlayer(ChessComClient& client, const std::string& name);

// At least `needed` of the player's newest games when the archives hold that many (whole months
// are read, newest first), in no particular order.
Result<std::vector<diagnostic::ArchivedGame>, ChessComFailure> loadNewestGames(ChessComClient& client,
                                                                              const std::string& name,
                                                                              std::size_t needed);

}  // namespace pawnforge::server
