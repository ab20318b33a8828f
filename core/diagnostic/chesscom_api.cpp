/*
 * Reads the JSON answers of the Chess.com public API into plain structures: a player profile, the
 * last rating per time category, the list of monthly archive addresses and the games of one month.
 * Parsing is called with exceptions turned off, and each reader treats what it cannot read as
 * missing. Games without text, end time or identifier are dropped one by one. archivePath checks
 * an archive address before it is requested, keeping only a path of the exact
 * /pub/player/{name}/games/{year}/{month} shape.
 */
#include "diagnostic/chesscom_api.h"

#include "diagnostic/json_members.h"

namespace pawnforge::diagnostic {

namespace {

using namespace json_members;

// Ratings outside this range are noise, not ratings.
constexpr int kMinRating = 0;
// Both bounds apply to every rating read here, through intMember.
constexpr int kMaxRating = 5000;

// The last argument turns exceptions off, so invalid text gives a discarded value instead of a
// throw; readChessComPlayer rejects it through its is_object test.
Json parsed(std::string_view text) { return Json::parse(text.begin(), text.end(), nullptr, false); }

bool isDigit(char c) { return c >= '0' && c <= '9'; }

bool allDigits(std::string_view s) {
  // The empty string is not all digits, so an empty last segment makes readGame fall back to the
  // uuid.
  if (s.empty()) return false;
  for (char c : s) {
    if (!isDigit(c)) return false;
  }
  return true;
}

std::string_view lastSegment(std::string_view url) {
  while (!url.empty() && url.back() == '/') url.remove_suffix(1);
  const std::size_t slash = url.rfind('/');
  return slash == std::string_view::npos ? url : url.substr(slash + 1);
}

// Only web addresses may become a picture's source on the page.
bool isWebAddress(std::string_view url) { return url.starts_with("https://") || url.starts_with("http://"); }

bool isNameCharacter(char c) {
  return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '-';
}

std::optional<int> lastRating(const Json& stats, const char* category) {
  const Json* entry = member(stats, category);
  if (entry == nullptr) return std::nullopt;
  const Json* last = member(*entry, "last");
  if (last == nullptr) return std::nullopt;
  // The path is stats[category].last.rating; a missing level at any step gives no rating.
  return intMember(*last, "rating", kMinRating, kMaxRating);
}

void readSide(const Json& game, const char* side, std::string& name, std::string& result,
              std::optional<int>& rating) {
  const Json* player = member(game, side);
  // A missing side leaves the name, result and rating as the caller had them.
  if (player == nullptr) return;
  name = text(*player, "username").value_or("");
  result = text(*player, "result").value_or("");
  rating = intMember(*player, "rating", kMinRating, kMaxRating);
}

std::optional<ArchivedGame> readGame(const Json& item) {
  ArchivedGame game;
  auto pgn = text(item, "pgn");
  const Json* end = member(item, "end_time");
  // end_time must be a whole number from zero up to the int64 maximum.
  auto endTime = end ? wholeNumber(*end, 0, std::numeric_limits<std::int64_t>::max()) : std::nullopt;
  // A game without PGN text or end time is dropped rather than half filled.
  if (!pgn || pgn->empty() || !endTime) return std::nullopt;
  game.pgn = std::move(*pgn);
  game.endTime = *endTime;
  game.url = text(item, "url").value_or("");
  const std::string_view number = lastSegment(game.url);
  // The numeric last segment of the game address is the preferred identifier, so ".../123456"
  // gives "123456"; otherwise the uuid is used.
  if (allDigits(number)) {
    game.id = std::string(number);
  } else {
    game.id = text(item, "uuid").value_or("");
  }
  // Without an identifier a game cannot be told apart from the others (library entries, cache).
  if (game.id.empty()) return std::nullopt;
  game.timeClass = text(item, "time_class").value_or("");
  // The archive writes "chess" for standard games; an answer without the member is one too.
  game.rules = member(item, "rules") ? text(item, "rules").value_or("") : "chess";
  game.timeControl = text(item, "time_control").value_or("");
  readSide(item, "white", game.whiteName, game.whiteResult, game.whiteRating);
  readSide(item, "black", game.blackName, game.blackResult, game.blackRating);
  return game;
}

}  // namespace

Result<ChessComPlayer, std::string> readChessComPlayer(std::string_view json, std::string_view askedName) {
  const Json player = parsed(json);
  if (!player.is_object()) return fail(std::string("Réponse de Chess.com illisible."));
  ChessComPlayer out;
  auto username = text(player, "username");
  // An empty or missing username falls back to the name that was asked for.
  out.username = username && !username->empty() ? *username : std::string(askedName);
  if (auto avatar = text(player, "avatar"); avatar && isWebAddress(*avatar)) out.avatar = *avatar;
  if (auto title = text(player, "title"); title && !title->empty()) out.title = *title;
  if (auto country = text(player, "country")) {
    // Only the last path segment of the country value is kept, so ".../country/FR" gives "FR".
    const std::string_view code = lastSegment(*country);
    if (!code.empty()) out.country = std::string(code);
  }
  return out;
}

ChessComRatings readChessComStats(std::string_view json) {
  const Json stats = parsed(json);
  // The three ratings are read independently, so one missing category leaves the other two.
  return {lastRating(stats, "chess_bullet"), lastRating(stats, "chess_blitz"), lastRating(stats, "chess_rapid")};
}

std::vector<std::string> readArchiveList(std::string_view json) {
  std::vector<std::string> archives;
  const Json list = parsed(json);
  const Json* items = member(list, "archives");
  if (items == nullptr || !items->is_array()) return archives;
  for (const Json& item : *items) {
    // Entries that are not strings are skipped.
    if (item.is_string()) archives.push_back(item.get<std::string>());
  }
  return archives;
}

std::vector<ArchivedGame> readMonthlyGames(std::string_view json) {
  std::vector<ArchivedGame> games;
  const Json month = parsed(json);
  const Json* items = member(month, "games");
  if (items == nullptr || !items->is_array()) return games;
  for (const Json& item : *items) {
    // Each game is read on its own, so one unreadable game does not drop the month.
    if (auto game = readGame(item)) games.push_back(std::move(*game));
  }
  return games;
}

std::optional<std::string> archivePath(std::string_view url) {
  std::size_t schemeEnd = url.find("://");
  if (schemeEnd == std::string_view::npos) return std::nullopt;
  const std::string_view scheme = url.substr(0, schemeEnd);
  if (scheme != "https" && scheme != "http") return std::nullopt;
  const std::size_t pathStart = url.find('/', schemeEnd + 3);
  // A "/" right after "://" means an empty host, which is rejected; any non-empty host is
  // accepted.
  if (pathStart == std::string_view::npos || pathStart == schemeEnd + 3) return std::nullopt;
  std::string_view path = url.substr(pathStart);
  // /pub/player/{name}/games/{YYYY}/{MM}: a name of Chess.com's characters only, so that nothing
  // (dots, escapes, a query) can lead the request elsewhere.
  constexpr std::string_view kPrefix = "/pub/player/";
  if (!path.starts_with(kPrefix)) return std::nullopt;
  std::string_view rest = path.substr(kPrefix.size());
  const std::size_t nameEnd = rest.find('/');
  // An empty name, or a name with no "/" after it, is rejected.
  if (nameEnd == 0 || nameEnd == std::string_view::npos) return std::nullopt;
  for (char c : rest.substr(0, nameEnd)) {
    if (!isNameCharacter(c)) return std::nullopt;
  }
  rest.remove_prefix(nameEnd);
  // The rest must be exactly 14 characters: "/games/", four digits, "/", then two digits. The
  // length test comes first, so the fixed indices 7, 11 and 12 are always in range.
  if (rest.size() != std::string_view("/games/2026/11").size() || !rest.starts_with("/games/") ||
      !allDigits(rest.substr(7, 4)) || rest[11] != '/' || !allDigits(rest.substr(12, 2))) {
    return std::nullopt;
  }
  // Only the path is returned; the scheme and host are dropped.
  return std::string(path);
}

}  // namespace pawnforge::diagnostic
