#include "json/coach_json.h"

#include <cmath>

#include "analysis/classification.h"
#include "chess/utf8.h"

namespace pawnforge::records {
namespace {

constexpr std::size_t kMinFenChars = 10;
constexpr std::size_t kMaxQuestionChars = 1000;
constexpr std::size_t kMaxBoardTextChars = 1200;
constexpr std::size_t kMaxFacts = 20;
constexpr std::size_t kMaxFactChars = 300;
constexpr std::size_t kMaxPlanItems = 6;
constexpr std::size_t kMaxPlanChars = 200;
constexpr std::size_t kMaxMoveTextChars = 200;
constexpr std::size_t kMaxHistory = 6;
constexpr std::size_t kMaxMessageChars = 1500;
// Fields without a stated limit are still bounded, so one request cannot hold megabytes.
constexpr std::size_t kMaxOtherChars = 200;
constexpr std::size_t kMaxPvMoves = 64;

using Fault = std::optional<std::string>;

Fault invalid(const char* field) { return std::string("champ invalide : ") + field; }

Fault readText(const Json& json, const char* field, std::size_t maxChars, std::optional<std::string>& out) {
  auto found = json.find(field);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_string() || chess::countCodePoints(found->get_ref<const std::string&>()) > maxChars) {
    return invalid(field);
  }
  out = found->get<std::string>();
  return std::nullopt;
}

Fault readTexts(const Json& json, const char* field, std::size_t maxItems, std::size_t maxChars,
                std::vector<std::string>& out) {
  auto found = json.find(field);
  if (found == json.end() || found->is_null()) return std::nullopt;
  if (!found->is_array() || found->size() > maxItems) return invalid(field);
  for (const auto& item : *found) {
    if (!item.is_string() || chess::countCodePoints(item.get_ref<const std::string&>()) > maxChars) {
      return invalid(field);
    }
    out.push_back(item.get<std::string>());
  }
  return std::nullopt;
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(); }

}  // namespace

Result<coach::CoachRequest, std::string> coachRequestFromJson(const Json& json) {
  if (!json.is_object()) return fail(*invalid("requête"));
  coach::CoachRequest request;
  auto fen = json.find("fen");
  if (fen == json.end() || !fen->is_string() || chess::countCodePoints(fen->get_ref<const std::string&>()) < kMinFenChars ||
      fen->get_ref<const std::string&>().size() > kMaxOtherChars) {
    return fail(*invalid("fen"));
  }
  request.fen = fen->get<std::string>();

  std::optional<std::string> colour;
  for (Fault fault : {readText(json, "lastMoveSan", kMaxOtherChars, request.lastMoveSan),
                      readText(json, "bestMoveSan", kMaxOtherChars, request.bestMoveSan),
                      readTexts(json, "pvSan", kMaxPvMoves, kMaxOtherChars, request.pvSan),
                      readText(json, "openingName", kMaxOtherChars, request.openingName),
                      readText(json, "classification", kMaxOtherChars, request.classification),
                      readText(json, "question", kMaxQuestionChars, request.question),
                      readText(json, "boardText", kMaxBoardTextChars, request.boardText),
                      readTexts(json, "facts", kMaxFacts, kMaxFactChars, request.facts),
                      readTexts(json, "planText", kMaxPlanItems, kMaxPlanChars, request.planText),
                      readText(json, "bestMoveText", kMaxMoveTextChars, request.bestMoveText),
                      readText(json, "lastMoveText", kMaxMoveTextChars, request.lastMoveText),
                      readText(json, "playerColor", kMaxOtherChars, colour)}) {
    if (fault) return fail(*fault);
  }
  if (request.classification && !analysis::parseClassification(*request.classification)) {
    return fail(*invalid("classification"));
  }
  if (colour) {
    request.playerColor = chess::parseColor(*colour);
    if (!request.playerColor) return fail(*invalid("playerColor"));
  }
  if (auto eval = json.find("evalCp"); eval != json.end() && !eval->is_null()) {
    if (!eval->is_number() || !std::isfinite(eval->get<double>())) return fail(*invalid("evalCp"));
    request.evalCp = eval->get<double>();
  }
  if (auto history = json.find("history"); history != json.end() && !history->is_null()) {
    if (!history->is_array() || history->size() > kMaxHistory) return fail(*invalid("history"));
    for (const auto& item : *history) {
      const bool ok = item.is_object() && item.contains("role") && item["role"].is_string() && item.contains("text") &&
                      item["text"].is_string();
      if (!ok) return fail(*invalid("history"));
      const auto role = item["role"].get<std::string>();
      const auto& text = item["text"].get_ref<const std::string&>();
      if ((role != "player" && role != "coach") || chess::countCodePoints(text) > kMaxMessageChars) {
        return fail(*invalid("history"));
      }
      request.history.push_back({role, text});
    }
  }
  if (auto hint = json.find("hintLevel"); hint != json.end() && !hint->is_null()) {
    if (!hint->is_number_integer() || hint->get<int>() < 1 || hint->get<int>() > 3) return fail(*invalid("hintLevel"));
    request.hintLevel = hint->get<int>();
  }
  return request;
}

Json toJson(const coach::CoachRequest& request) {
  Json json = Json::object();
  json["fen"] = request.fen;
  auto put = [&](const char* field, const Json& value) {
    if (!value.is_null()) json[field] = value;
  };
  put("lastMoveSan", optionalText(request.lastMoveSan));
  put("bestMoveSan", optionalText(request.bestMoveSan));
  if (!request.pvSan.empty()) json["pvSan"] = request.pvSan;
  put("openingName", optionalText(request.openingName));
  if (request.evalCp) json["evalCp"] = *request.evalCp;
  put("classification", optionalText(request.classification));
  put("question", optionalText(request.question));
  put("boardText", optionalText(request.boardText));
  if (!request.facts.empty()) json["facts"] = request.facts;
  if (!request.planText.empty()) json["planText"] = request.planText;
  put("bestMoveText", optionalText(request.bestMoveText));
  put("lastMoveText", optionalText(request.lastMoveText));
  if (request.playerColor) json["playerColor"] = chess::colorName(*request.playerColor);
  if (!request.history.empty()) {
    Json history = Json::array();
    for (const auto& message : request.history) history.push_back({{"role", message.role}, {"text", message.text}});
    json["history"] = history;
  }
  if (request.hintLevel) json["hintLevel"] = *request.hintLevel;
  return json;
}

Json toJson(const coach::CoachPrompt& prompt) { return Json{{"system", prompt.system}, {"user", prompt.user}}; }

std::vector<coach::AllowedMove> allowedMovesFromJson(const Json& json) {
  std::vector<coach::AllowedMove> moves;
  if (!json.is_array()) return moves;
  for (const auto& item : json) {
    if (!item.is_object() || !item.contains("fenBefore") || !item["fenBefore"].is_string() || !item.contains("uci") ||
        !item["uci"].is_string()) {
      continue;
    }
    moves.push_back({item["fenBefore"].get<std::string>(), item["uci"].get<std::string>()});
  }
  return moves;
}

}  // namespace pawnforge::records
