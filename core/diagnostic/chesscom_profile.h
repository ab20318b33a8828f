// A Chess.com player's profile as the page receives it: ratings and recent games seen from the
// player's side of the board.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostic/chesscom_api.h"
#include "library/chesscom_games.h"

namespace pawnforge::diagnostic {

// The games `username` played (names compared case-insensitively), newest first (by endTime,
// ties by id, larger first), at most `limit`, seen from that player: playerColor, playerWon (none
// for a draw), a short French resultText. Games the player is not in are left out.
std::vector<library::RecentGame> recentGames(std::vector<ArchivedGame> games, std::string_view username,
                                             std::size_t limit);

// The same game seen from `username`; nothing when the player is not in it.
std::optional<library::RecentGame> seenBy(const ArchivedGame& game, std::string_view username);

// Newest first: by endTime, ties by id (numerically, larger first).
void sortNewestFirst(std::vector<ArchivedGame>& games);

// The profile JSON: username, avatar?, title?, country?, ratings {bullet?, blitz?, rapid?}, recentGames.
std::string chessComProfileJson(const ChessComPlayer& player, const ChessComRatings& ratings,
                                const std::vector<library::RecentGame>& recent);

}  // namespace pawnforge::diagnostic
