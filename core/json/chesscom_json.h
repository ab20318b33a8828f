// The Chess.com records the server sends (a player's profile with recent games, the scan of
// those games). The page keeps them as they come, extra members included; these readers only
// refuse an answer whose members the page reads are missing or mistyped.
#pragma once

#include <string>

#include "chess/result.h"
#include "json/records_json.h"
#include "library/chesscom_games.h"

namespace pawnforge::records {

// {username, recentGames: [{id, white, black, resultText, timeClass, playerColor, endTime, pgn, …}], …}
Result<Json, std::string> chessComProfileFromJson(const Json& json);

// {gamesAnalyzed, overallWinRatePct, overallAccuracy, trainingPriorities, phaseAccuracy,
//  phaseBlunders, bestOpenings, weakestOpenings, timeManagement, criticalBlunders, …}
Result<Json, std::string> scanReportFromJson(const Json& json);

// One recent game of a profile (as checked by chessComProfileFromJson).
Result<library::RecentGame, std::string> recentGameFromJson(const Json& json);

}  // namespace pawnforge::records
