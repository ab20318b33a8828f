/*
 * Turns a raw request body into a checked request, or into a 400 ApiError with a French message.
 * Each reader parses without exceptions and builds the record. It then checks the fields in a
 * fixed order and returns the first failure, so a body with several bad fields reports only the
 * earliest one.
 */
#include "server/api_validation.h"

#include "bots/playstyles.h"
#include "chess/rules.h"
#include "chess/utf8.h"
#include "json/records_json.h"
#include "native/uci_engine.h"

namespace pawnforge::server {

namespace {

using records::Json;

ApiError badRequest(std::string message) { return {400, std::move(message)}; }

// A FEN echoed in a message is cut to a readable length, never inside a character.
std::string shownFen(std::string_view fen) {
  constexpr std::size_t kShown = 100;
  if (fen.size() <= kShown) return std::string(fen);
  std::size_t end = kShown;
  while (end > 0 && (static_cast<unsigned char>(fen[end]) & 0xC0) == 0x80) --end;
  return std::string(fen.substr(0, end)) + "…";
}

Result<Json, ApiError> parseObject(std::string_view body) {
  // With exceptions turned off, bad JSON yields a discarded value instead of throwing, so
  // arbitrary bytes can only produce an error.
  Json json = Json::parse(body.begin(), body.end(), nullptr, false);
  if (json.is_discarded()) return fail(badRequest(kMalformedJson));
  return json;
}

// The position must be one the core reads and the engine may be shown.
std::optional<ApiError> checkFen(const std::string& fen) {
  // Counted in code points, not bytes: a FEN under 10 characters is refused before the core parses
  // it.
  if (chess::countCodePoints(fen) < kMinFenChars) return badRequest("FEN invalide : " + shownFen(fen));
  auto position = chess::positionFromFen(fen);
  // Past 100 bytes, the generic message with the cut FEN replaces the core's own error text.
  if (!position) return badRequest(fen.size() > 100 ? "FEN invalide : " + shownFen(fen) : position.error());
  // A FEN that the core reads must also pass the engine's check, because the handlers later give
  // it to the engine.
  if (!native::isAcceptableFen(fen)) return badRequest("FEN invalide : " + shownFen(fen));
  return std::nullopt;
}

std::optional<ApiError> checkRange(const char* field, int value, int low, int high) {
  if (value >= low && value <= high) return std::nullopt;
  // Bounds are inclusive: depth 3 checked against 4..kMaxDepth gives "champ invalide : depth (4 à
  // …)", with kMaxDepth's value in place of the ellipsis.
  return badRequest(std::string("champ invalide : ") + field + " (" + std::to_string(low) + " à " +
                    std::to_string(high) + ")");
}

}  // namespace

Result<analysis::AnalysisRequest, ApiError> readAnalysisRequest(std::string_view body) {
  auto json = parseObject(body);
  if (!json) return fail(json.error());
  auto request = records::analysisRequestFromJson(*json);
  if (!request) return fail(badRequest(request.error()));
  if (auto error = checkFen(request->fen)) return fail(*error);
  if (auto error = checkRange("depth", request->depth, kMinDepth, kMaxDepth)) return fail(*error);
  if (auto error = checkRange("multipv", request->multipv, kMinMultiPv, kMaxMultiPv)) return fail(*error);
  return std::move(*request);
}

Result<bots::BotMoveRequest, ApiError> readBotMoveRequest(std::string_view body) {
  auto json = parseObject(body);
  if (!json) return fail(json.error());
  auto request = records::botMoveRequestFromJson(*json);
  if (!request) return fail(badRequest(request.error()));
  if (auto error = checkFen(request->fen)) return fail(*error);
  const auto& bot = request->bot;
  if (bot.engine != "maia2" && bot.engine != "stockfish17") return fail(badRequest("champ invalide : engine"));
  if (auto error = checkRange("elo", bot.elo, kMinElo, kMaxElo)) return fail(*error);
  if (!bots::isKnownPlaystyle(bot.playstyle)) return fail(badRequest("champ invalide : playstyle"));
  return std::move(*request);
}

Result<std::string, ApiError> readGameReviewRequest(std::string_view body) {
  auto json = parseObject(body);
  if (!json) return fail(json.error());
  // Valid JSON that is not an object, such as an array, is refused before find is called on it.
  if (!json->is_object()) return fail(badRequest("champ invalide : requête"));
  auto pgn = json->find("pgn");
  if (pgn == json->end() || !pgn->is_string()) return fail(badRequest("champ invalide : pgn"));
  std::string text = pgn->get<std::string>();
  const std::size_t length = chess::countCodePoints(text);
  // Length is measured in code points, so a one-character PGN and a 50001-character PGN are both
  // refused.
  if (length < kMinPgnChars || length > kMaxPgnChars)
    return fail(badRequest("champ invalide : pgn (" + std::to_string(kMinPgnChars) + " à " +
                           std::to_string(kMaxPgnChars) + " caractères)"));
  return text;
}

}  // namespace pawnforge::server
