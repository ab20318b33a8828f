/*
 * Turns a player's archived Chess.com games into recent games seen from that player's side, and
 * writes the profile JSON for the page. recentGames sorts its copy of the games newest first with
 * sortNewestFirst, then passes each one through seenBy until `limit` games match. seenBy finds the
 * player's colour by a case-insensitive name match. It asks outcomeFor, which looks up both sides'
 * result codes in kResultCodes, for the outcome and a French text. chessComProfileJson then writes
 * the player, the ratings and those recent games, each through recentGameJson.
 */
#include "diagnostic/chesscom_profile.h"

#include <algorithm>
#include <array>

#include "json/records_json.h"

namespace pawnforge::diagnostic {

namespace {

using records::Json;

// Each value is read from the side whose code it is, so "checkmated" is a Loss for the side that
// carries it.
enum class Outcome { Win, Loss, Draw };

// Chess.com's result codes, read from the side that carries them.
struct ResultCode {
  std::string_view code;
  Outcome outcome;         // for the side carrying the code
  std::string_view how;    // the way the game ended, in French; empty when it says nothing more
};

// A code missing from this table makes resultCode return nullptr, and outcomeFor then treats that
// side as saying nothing.
constexpr std::array<ResultCode, 15> kResultCodes{{
    {"win", Outcome::Win, ""},
    {"checkmated", Outcome::Loss, "mat"},
    {"resigned", Outcome::Loss, "abandon"},
    {"timeout", Outcome::Loss, "temps"},
    {"abandoned", Outcome::Loss, "partie quittée"},
    {"lose", Outcome::Loss, ""},
    {"kingofthehill", Outcome::Loss, "roi au centre"},
    {"threecheck", Outcome::Loss, "trois échecs"},
    {"bughousepartnerlose", Outcome::Loss, "partenaire battu"},
    {"agreed", Outcome::Draw, "accord"},
    {"repetition", Outcome::Draw, "répétition"},
    {"stalemate", Outcome::Draw, "pat"},
    {"insufficient", Outcome::Draw, "matériel insuffisant"},
    {"50move", Outcome::Draw, "règle des 50 coups"},
    {"timevsinsufficient", Outcome::Draw, "temps contre matériel insuffisant"},
}};

// Linear search over the table; any unlisted code, including an empty one, gives nullptr.
const ResultCode* resultCode(std::string_view code) {
  for (const ResultCode& entry : kResultCodes) {
    if (entry.code == code) return &entry;
  }
  return nullptr;
}

// Only ASCII A–Z are folded, so bytes of multi-byte UTF-8 letters must match exactly: "Élise" and
// "élise" differ.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// ("Défaite", "mat") gives "Défaite (mat)"; an empty `how` gives the bare word.
std::string withHow(std::string_view word, std::string_view how) {
  std::string text(word);
  if (!how.empty()) text += " (" + std::string(how) + ")";
  return text;
}

// The outcome for the player and its short text. The winner's code is "win" and the way the game
// ended is the loser's code; a draw carries its way on both sides.
std::pair<std::optional<Outcome>, std::string> outcomeFor(std::string_view own, std::string_view opponent) {
  const ResultCode* mine = resultCode(own);
  const ResultCode* theirs = resultCode(opponent);
  // The player's own "win" decides first. With "win" against "resigned" the text is "Victoire
  // (abandon)", and against an unlisted code it is just "Victoire".
  if (mine && mine->outcome == Outcome::Win) return {Outcome::Win, withHow("Victoire", theirs ? theirs->how : "")};
  // A loss is found either from the opponent's "win" or from the player's own losing code, even
  // when the other side's code is unlisted. The text comes from the player's own code:
  // "checkmated" gives "Défaite (mat)".
  if ((theirs && theirs->outcome == Outcome::Win) || (mine && mine->outcome == Outcome::Loss)) {
    return {Outcome::Loss, withHow("Défaite", mine ? mine->how : "")};
  }
  // A draw is read only from the player's own code, so an unlisted own code facing a draw code
  // falls through to unknown.
  if (mine && mine->outcome == Outcome::Draw) return {Outcome::Draw, withHow("Nulle", mine->how)};
  return {std::nullopt, "Résultat inconnu"};
}

// Numeric identifiers compare as numbers: a longer one is larger.
bool idBefore(const std::string& a, const std::string& b) {
  // Returns true when `a` should come first. A longer id counts as larger, so "1000" comes before
  // "999"; ids of equal length compare as text.
  if (a.size() != b.size()) return a.size() > b.size();
  return a > b;
}

// Absent ratings are left out of the object, and playerWon is written as null for a draw or an
// unknown result.
Json recentGameJson(const library::RecentGame& game) {
  Json json = Json::object();
  json["id"] = game.id;
  json["white"] = game.white;
  json["black"] = game.black;
  if (game.whiteRating) json["whiteRating"] = *game.whiteRating;
  if (game.blackRating) json["blackRating"] = *game.blackRating;
  json["resultText"] = game.resultText;
  json["timeClass"] = game.timeClass;
  json["playerWon"] = game.playerWon ? Json(*game.playerWon) : Json(nullptr);
  json["playerColor"] = game.playerColor;
  json["endTime"] = game.endTime;
  json["pgn"] = game.pgn;
  return json;
}

}  // namespace

// The stable sort keeps the listed order for games equal in both endTime and id.
void sortNewestFirst(std::vector<ArchivedGame>& games) {
  std::stable_sort(games.begin(), games.end(), [](const ArchivedGame& a, const ArchivedGame& b) {
    if (a.endTime != b.endTime) return a.endTime > b.endTime;
    return idBefore(a.id, b.id);
  });
}

// White is tried first, so a name that matches both sides is seen as white.
std::optional<library::RecentGame> seenBy(const ArchivedGame& game, std::string_view username) {
  const bool white = equalsIgnoringCase(game.whiteName, username);
  if (!white && !equalsIgnoringCase(game.blackName, username)) return std::nullopt;
  library::RecentGame seen;
  seen.id = game.id;
  seen.white = game.whiteName;
  seen.black = game.blackName;
  if (game.whiteRating) seen.whiteRating = *game.whiteRating;
  if (game.blackRating) seen.blackRating = *game.blackRating;
  auto [outcome, text] = white ? outcomeFor(game.whiteResult, game.blackResult)
                               : outcomeFor(game.blackResult, game.whiteResult);
  seen.resultText = std::move(text);
  // For a draw or an unknown result playerWon stays unset, and recentGameJson writes it as null.
  if (outcome == Outcome::Win) seen.playerWon = true;
  if (outcome == Outcome::Loss) seen.playerWon = false;
  seen.timeClass = game.timeClass;
  seen.playerColor = white ? "white" : "black";
  seen.endTime = static_cast<double>(game.endTime);
  seen.pgn = game.pgn;
  return seen;
}

// The games are taken by value because sortNewestFirst reorders them. A limit of 0 gives an empty
// list, since the check at the top of the loop runs before the first game.
std::vector<library::RecentGame> recentGames(std::vector<ArchivedGame> games, std::string_view username,
                                             std::size_t limit) {
  sortNewestFirst(games);
  std::vector<library::RecentGame> recent;
  for (const ArchivedGame& game : games) {
    if (recent.size() >= limit) break;
    if (auto seen = seenBy(game, username)) recent.push_back(std::move(*seen));
  }
  return recent;
}

std::string chessComProfileJson(const ChessComPlayer& player, const ChessComRatings& ratings,
                                const std::vector<library::RecentGame>& recent) {
  Json json = Json::object();
  json["username"] = player.username;
  if (player.avatar) json["avatar"] = *player.avatar;
  if (player.title) json["title"] = *player.title;
  if (player.country) json["country"] = *player.country;
  // "ratings" is always written, as an empty object when no rating is known.
  Json chips = Json::object();
  if (ratings.bullet) chips["bullet"] = *ratings.bullet;
  if (ratings.blitz) chips["blitz"] = *ratings.blitz;
  if (ratings.rapid) chips["rapid"] = *ratings.rapid;
  json["ratings"] = std::move(chips);
  Json games = Json::array();
  for (const auto& game : recent) games.push_back(recentGameJson(game));
  json["recentGames"] = std::move(games);
  // Compact output with no indentation; invalid UTF-8 inside strings is replaced rather than
  // raising an exception.
  return json.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace pawnforge::diagnostic
