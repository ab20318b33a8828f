/*
 * Reads a player's profile, ratings and newest archived games from Chess.com through
 * ChessComClient, each request under /pub/player/ with the lower-cased name. The client's get
 * takes the path, the lowered key and the name as asked. Its failures pass through, except where a
 * 404 only means there is nothing to read, as with missing stats, archives or months.
 * loadNewestGames walks the archive list from its end and reads whole months until enough games
 * are gathered or the month cap is reached.
 */
#include "server/chesscom/chesscom_source.h"

#include "server/chesscom/chesscom_errors.h"

namespace pawnforge::server {

namespace {

// Chess.com's paths hold names in lower case.
std::string lowerAscii(std::string text) {
  // Only ASCII A to Z are lowered; the bytes of multi-byte UTF-8 characters are outside that range
  // and pass unchanged.
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string playerPath(const std::string& key) { return "/pub/player/" + encodePathSegment(key); }

}  // namespace

Result<PlayerRecords, ChessComFailure> loadPlayer(ChessComClient& client, const std::string& name) {
  const std::string key = lowerAscii(name);
  auto profile = client.get(playerPath(key), key, name);
  if (!profile) return fail(profile.error());
  auto player = diagnostic::readChessComPlayer(*profile, name);
  // A profile body that cannot be read becomes a 502 with the unreachable message, not a
  // not-found.
  if (!player) return fail(ChessComFailure{502, kChessComUnreachable});
  PlayerRecords records{std::move(*player), {}};
  // A player without stats still has a profile: the ratings stay absent.
  auto stats = client.get(playerPath(key) + "/stats", key, name);
  if (stats) records.ratings = diagnostic::readChessComStats(*stats);
  else if (stats.error().status != 404) return fail(stats.error());
  return records;
}

Result<std::vector<diagnostic::ArchivedGame>, ChessComFailure> loadNewestGames(ChessComClient& client,
                                                                              const std::string& name,
                                                                              std::size_t needed) {
  const std::string key = lowerAscii(name);
  std::vector<diagnostic::ArchivedGame> games;
  // Zero games needed returns an empty list without any request.
  if (needed == 0) return games;
  auto list = client.get(playerPath(key) + "/games/archives", key, name);
  if (!list) {
    // A player without archives gets an empty list, not a failure.
    if (list.error().status == 404) return games;
    return fail(list.error());
  }
  const auto archives = diagnostic::readArchiveList(*list);
  std::size_t months = 0;
  // The walk starts at the list's last entry and stops once the games reach needed, so with needed
  // 25 and months of 20 and 10 games, two months are read and 30 games are returned.
  for (auto url = archives.rbegin(); url != archives.rend() && games.size() < needed; ++url) {
    // months counts every URL tried, skipped ones included, so the 37th URL ends the loop.
    if (++months > kMaxArchiveMonths) break;
    // Read from the configured base, never from the address the answer names.
    const auto path = diagnostic::archivePath(*url);
    // A URL that archivePath rejects is skipped but still counts toward the cap.
    if (!path) continue;
    auto month = client.get(*path, key, name);
    if (!month) {
      if (month.error().status == 404) continue;
      return fail(month.error());
    }
    for (auto& game : diagnostic::readMonthlyGames(*month)) games.push_back(std::move(game));
  }
  return games;
}

}  // namespace pawnforge::server
