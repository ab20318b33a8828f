// Reading the answers of Chess.com's published-data API (JSON text). Every reader is defensive:
// a member missing or of the wrong type is skipped or defaulted, never a failure of the whole
// answer; only text that is not JSON at all, or not an object, fails.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chess/result.h"

namespace pawnforge::diagnostic {

// GET {base}/pub/player/{name}
struct ChessComPlayer {
  std::string username;  // the member "username", else the name asked
  std::optional<std::string> avatar, title, country;  // country: the code ending the "country" URL ("FR")
};

// From the stats answer: chess_bullet.last.rating, chess_blitz.last.rating, chess_rapid.last.rating.
struct ChessComRatings {
  std::optional<int> bullet, blitz, rapid;
};

// One member of "games" of a monthly archive.
struct ArchivedGame {
  std::string id;  // the number ending "url" (…/game/live/123456), else "uuid"
  std::string url, pgn, timeClass, rules, timeControl;  // rules: "chess", "chess960", "bughouse"…
  std::string whiteName, blackName, whiteResult, blackResult;  // results: "win", "checkmated", "agreed"…
  std::optional<int> whiteRating, blackRating;
  std::int64_t endTime = 0;  // seconds since 1970
};

// Fails only on text that is not a JSON object (French message).
Result<ChessComPlayer, std::string> readChessComPlayer(std::string_view json, std::string_view askedName);
// Nothing readable: every rating absent.
ChessComRatings readChessComStats(std::string_view json);
// The "archives" URLs as listed (oldest first); non-text members skipped.
std::vector<std::string> readArchiveList(std::string_view json);
// The games in the order listed; a game with no pgn, no end_time or no identifier is dropped.
std::vector<ArchivedGame> readMonthlyGames(std::string_view json);

// The path after the API's base of an archive URL ("https://api.chess.com/pub/player/x/games/2026/11"
// → "/pub/player/x/games/2026/11"), so that it is fetched from the configured base, never from the
// address written in the answer; nothing for a URL that is not of that form.
std::optional<std::string> archivePath(std::string_view archiveUrl);

}  // namespace pawnforge::diagnostic
