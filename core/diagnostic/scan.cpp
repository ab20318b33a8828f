/*
 * Prepares a multi-game scan. readScanRequest checks the POST body, and readChessComUsername
 * checks the name. planScan takes the player's newest games, keeps those of standard chess whose
 * PGN planReview accepts, and builds a plan for each one. A plan holds the review plan, the clock
 * after each ply read from "[%clk" comments, the time control and the opening named in the PGN
 * tags. Every text parser here returns nothing on input it cannot read instead of failing.
 */
#include "diagnostic/scan.h"

#include "chess/pgn.h"
#include "chess/utf8.h"
#include "diagnostic/chesscom_profile.h"
#include "diagnostic/json_members.h"

namespace pawnforge::diagnostic {

namespace {

using namespace json_members;

// These limits count code points, not bytes, through countCodePoints.
constexpr std::size_t kMinUsernameChars = 2;
constexpr std::size_t kMaxUsernameChars = 40;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
// ASCII whitespace only; other Unicode spaces are kept by trimmed.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
  return s;
}

// Rejects bytes below 0x20 and DEL; bytes of multi-byte UTF-8 letters pass.
bool hasControlCharacter(std::string_view s) {
  for (char c : s) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
  }
  return false;
}

// Up to `maxDigits` digits at `pos` as a number; nothing when there is none.
std::optional<long> digitsAt(std::string_view s, std::size_t& pos, std::size_t maxDigits) {
  const std::size_t start = pos;
  long value = 0;
  while (pos < s.size() && isDigit(s[pos]) && pos - start < maxDigits) value = value * 10 + (s[pos++] - '0');
  // Fails both when no digit is found and when a further digit follows the cap. With a cap of 7,
  // "12345678" gives nothing, yet `pos` has still moved.
  if (pos == start || (pos < s.size() && isDigit(s[pos]))) return std::nullopt;
  return value;
}

struct TimeControl {
  std::optional<double> start;
  int increment = 0;
  bool perMove = false;  // days per move ("1/86400"): the clock says nothing about haste
};

// "180+2" → 180 s and 2 s a move; "600" → 600 s; "1/86400" → a correspondence game.
TimeControl readTimeControl(std::string_view control) {
  TimeControl tc;
  if (control.find('/') != std::string_view::npos) {
    tc.perMove = true;
    return tc;
  }
  std::size_t pos = 0;
  auto base = digitsAt(control, pos, 7);
  if (!base) return tc;
  tc.start = static_cast<double>(*base);
  if (pos < control.size() && control[pos] == '+') {
    ++pos;
    // An increment longer than 5 digits is ignored while the start is kept.
    if (auto increment = digitsAt(control, pos, 5)) tc.increment = static_cast<int>(*increment);
  }
  return tc;
}

// The opening a PGN names in its tags: "ECO", with the name taken from "ECOUrl"
// (…/openings/Italian-Game-Two-Knights-Defense-4.Ng5 → "Italian Game Two Knights Defense").
std::optional<chess::OpeningName> openingFromTags(const chess::PgnGame& game) {
  const std::string* eco = game.tag("ECO");
  // An empty ECO or one longer than 8 characters gives no opening at all, whatever ECOUrl says.
  if (eco == nullptr || eco->empty() || eco->size() > 8) return std::nullopt;
  chess::OpeningName opening{*eco, ""};
  if (const std::string* url = game.tag("ECOUrl")) {
    std::string_view slug(*url);
    const std::size_t slash = slug.rfind('/');
    if (slash != std::string_view::npos) slug.remove_prefix(slash + 1);
    std::string name;
    // Words between dashes are joined with spaces until a word starts with a digit, so
    // "Italian-Game-Two-Knights-Defense-4.Ng5" gives "Italian Game Two Knights Defense". Empty
    // words from doubled dashes are skipped.
    while (!slug.empty()) {
      const std::size_t dash = slug.find('-');
      const std::string_view word = slug.substr(0, dash);
      if (!word.empty() && isDigit(word.front())) break;  // the moves that follow the name
      if (!word.empty()) {
        if (!name.empty()) name += ' ';
        name += word;
      }
      if (dash == std::string_view::npos) break;
      slug.remove_prefix(dash + 1);
    }
    opening.name = name;
  }
  // When there is no ECOUrl, or its last segment starts with a digit, the name falls back to the
  // ECO code.
  if (opening.name.empty()) opening.name = *eco;
  return opening;
}

}  // namespace

Result<std::string, std::string> readChessComUsername(std::string_view typed) {
  const std::string_view name = trimmed(typed);
  const std::size_t chars = chess::countCodePoints(name);
  // A name that is only whitespace trims to empty and fails here with 0 code points.
  if (chars < kMinUsernameChars || chars > kMaxUsernameChars) {
    return fail(std::string("Le pseudo Chess.com doit compter de 2 à 40 caractères."));
  }
  // A control character cannot be part of a Chess.com name, and would travel into a URL.
  if (hasControlCharacter(name)) return fail(std::string("Le pseudo Chess.com contient des caractères invalides."));
  return std::string(name);
}

Result<ScanRequest, std::string> readScanRequest(std::string_view body) {
  // Parsing without exceptions yields a discarded value for malformed text, which is not an object
  // and so gives the error below.
  const Json json = Json::parse(body.begin(), body.end(), nullptr, false);
  if (!json.is_object()) return fail(std::string("Corps JSON invalide."));
  auto username = text(json, "username");
  if (!username) return fail(std::string("Le pseudo Chess.com est requis."));
  auto name = readChessComUsername(*username);
  if (!name) return fail(name.error());
  ScanRequest request{std::move(*name), kDefaultScanGames};
  const Json* games = member(json, "maxGames");
  // A null maxGames counts as absent and keeps the default of 25.
  if (games != nullptr && !games->is_null()) {
    // 10.0 is accepted as whole but 10.5 is rejected, not rounded by wholeNumber. A string, or a
    // number outside 5–50, gets the same message.
    const bool whole = games->is_number_integer() ||
                       (games->is_number_float() && std::floor(games->get<double>()) == games->get<double>());
    auto count = whole ? wholeNumber(*games, kMinScanGames, kMaxScanGames) : std::nullopt;
    if (!count) return fail(std::string("Le nombre de parties doit être un nombre entier de 5 à 50."));
    request.maxGames = static_cast<int>(*count);
  }
  return request;
}

std::optional<double> clockFromComment(std::string_view comment) {
  // Only the first "[%clk" in the comment is read.
  const std::size_t at = comment.find("[%clk");
  if (at == std::string_view::npos) return std::nullopt;
  // 5 skips the five characters of "[%clk".
  std::size_t pos = at + 5;
  while (pos < comment.size() && isBlank(comment[pos])) ++pos;
  // h:mm:ss(.s), or mm:ss(.s) as some exports write it.
  long parts[3] = {0, 0, 0};
  int count = 0;
  // Reads up to three colon-separated fields of at most 6 digits each; a bad field gives nothing.
  while (count < 3) {
    auto part = digitsAt(comment, pos, 6);
    if (!part) return std::nullopt;
    parts[count++] = *part;
    if (pos < comment.size() && comment[pos] == ':') {
      ++pos;
      continue;
    }
    break;
  }
  // A lone number without a colon is rejected.
  if (count < 2) return std::nullopt;
  // "0:02:57" gives 0·3600 + 2·60 + 57 = 177, and "2:57" gives 2·60 + 57 = 177 as well.
  double seconds = count == 3 ? parts[0] * 3600.0 + parts[1] * 60.0 + parts[2] : parts[0] * 60.0 + parts[1];
  if (pos < comment.size() && comment[pos] == '.') {
    ++pos;
    double scale = 0.1;
    std::size_t digits = 0;
    // Up to 6 fractional digits are added, so ".3" turns 177 into 177.3; any further digits are
    // ignored.
    while (pos < comment.size() && isDigit(comment[pos]) && digits < 6) {
      seconds += (comment[pos++] - '0') * scale;
      scale /= 10;
      ++digits;
    }
  }
  return seconds;
}

ScanPlan planScan(std::vector<ArchivedGame> games, const ScanRequest& request) {
  ScanPlan plan;
  plan.username = request.username;
  sortNewestFirst(games);
  int taken = 0;
  for (ArchivedGame& game : games) {
    // Every game the player is in counts toward maxGames, including variants and games planReview
    // rejects, so fewer than maxGames games may be planned.
    if (taken >= request.maxGames) break;
    auto seen = seenBy(game, request.username);
    if (!seen) continue;
    ++taken;
    if (game.rules != "chess") {
      ++plan.skippedVariants;
      continue;
    }
    auto review = analysis::planReview(game.pgn);
    if (!review) {
      ++plan.unreadableGames;
      continue;
    }
    ScanGamePlan item;
    // At most one game is read, with its comments kept so the clocks can be found.
    const auto pgnGames = chess::readPgnGames(game.pgn, 1, chess::PgnComments::Keep);
    const TimeControl control = readTimeControl(game.timeControl);
    item.incrementSeconds = control.increment;
    item.startClockSeconds = control.start;
    // The vector is sized to the review's plies even when no clock is found, so finishScan can
    // index it by ply.
    item.clockSeconds.resize(review->plies.size());
    if (!pgnGames.empty()) {
      // Clocks of per-move controls are not read; their entries stay empty.
      if (!control.perMove) {
        for (std::size_t i = 0; i < review->plies.size(); ++i) {
          item.clockSeconds[i] = clockFromComment(pgnGames.front().commentAfter(i));
        }
      }
      item.pgnOpening = openingFromTags(pgnGames.front());
    }
    item.seen = std::move(*seen);
    item.review = std::move(*review);
    // `game` is moved last, after its pgn, timeControl and other fields have been read.
    item.game = std::move(game);
    plan.games.push_back(std::move(item));
  }
  return plan;
}

}  // namespace pawnforge::diagnostic
