// French words for evaluations and moves, review comments and French piece letters; the
// coach's verified facts, piece inventory, answer check and prompt.
#include <emscripten/bind.h>

#include <string>

#include "analysis_records.h"
#include "coach/coach_prompt.h"
#include "coach/coach_reply.h"
#include "coach/french_text.h"
#include "coach/grounding_check.h"
#include "coach/position_facts.h"
#include "js_value.h"
#include "json/coach_json.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;
using namespace pawnforge::coach;

// A mate distance from JavaScript: a whole number, or nothing for null/undefined/anything else.
std::optional<int> mateFromJs(const val& mate) {
  if (!mate.isNumber()) return std::nullopt;
  const double number = mate.as<double>();
  if (!(number >= -1e6 && number <= 1e6)) return std::nullopt;
  return static_cast<int>(number);
}

std::string evalWordsOf(double centipawnsWhite, const val& mateWhite) {
  const double clamped = centipawnsWhite < -1e9 ? -1e9 : centipawnsWhite > 1e9 ? 1e9 : centipawnsWhite;
  return evalWords(static_cast<int>(clamped), mateFromJs(mateWhite));
}

std::string describeMoveOf(const std::string& fen, const std::string& uci) { return describeMove(fen, uci); }

// {classification, isEngineBest, bestText, evalBeforeWhiteCp, mateBefore, evalAfterWhiteCp, mateAfter};
// an unreadable record gives no comment, like an unknown verdict.
std::string reviewCommentOf(const val& inputValue) {
  const Json json = jsonFromJs(inputValue);
  if (!json.is_object()) return "";
  ReviewCommentInput input;
  bool ok = json.contains("classification") && json["classification"].is_string();
  if (!ok) return "";
  input.classification = json["classification"].get<std::string>();
  if (json.contains("isEngineBest") && json["isEngineBest"].is_boolean()) input.isEngineBest = json["isEngineBest"].get<bool>();
  if (json.contains("bestText") && json["bestText"].is_string()) input.bestText = json["bestText"].get<std::string>();
  input.evalBeforeWhiteCp = readOptionalInt(json, "evalBeforeWhiteCp", ok).value_or(0);
  input.mateBefore = readOptionalInt(json, "mateBefore", ok);
  input.evalAfterWhiteCp = readOptionalInt(json, "evalAfterWhiteCp", ok).value_or(0);
  input.mateAfter = readOptionalInt(json, "mateAfter", ok);
  return ok ? reviewComment(input) : "";
}

std::string toFrenchNotationOf(const std::string& san) { return toFrenchNotation(san); }

// The facts for the player's colour; none for an unknown colour or an unreadable FEN.
val positionFactsOf(const std::string& fen, const std::string& player) {
  auto colour = chess::parseColor(player);
  return toJs(colour ? Json(positionFacts(fen, *colour)) : Json::array());
}

std::string describeBoardOf(const std::string& fen) { return describeBoard(fen); }

// `allowed`: [{fenBefore, uci}, …].
val findUngroundedMentionsOf(const std::string& answer, const std::string& fen, const val& allowed) {
  return toJs(Json(findUngroundedMentions(answer, fen, records::allowedMovesFromJson(jsonFromJs(allowed)))));
}

std::string retryQuestionOf(const std::string& question, const val& mentions) {
  std::vector<std::string> list;
  if (!stringsFromJs(mentions, list)) list.clear();
  return retryQuestion(question, list);
}

std::string factsReplyOf(const val& facts) {
  std::vector<std::string> list;
  if (!stringsFromJs(facts, list)) list.clear();
  return factsReply(list);
}

// `best` may be null or absent: then the reply is unchanged.
std::string withEngineAdviceOf(const std::string& reply, const val& best) {
  return withEngineAdvice(reply, best.isString() ? std::optional<std::string>(best.as<std::string>()) : std::nullopt);
}

// Centipawns as pawns with two decimals ("0.35"), as the prompt and the engine-only answer write them.
std::string pawnsTextOf(double evalCp) { return pawnsText(evalCp); }

// {system, user}, or {error} naming the first field outside its limits.
val buildCoachPromptOf(const val& requestValue) {
  auto request = records::coachRequestFromJson(jsonFromJs(requestValue));
  if (!request) return errorValue(request.error());
  return toJs(records::toJson(buildCoachPrompt(*request)));
}
std::string capitaliseOf(const std::string& text) { return capitalise(text); }

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_coach) {
  using emscripten::function;
  function("evalWords", &evalWordsOf);
  function("describeMove", &describeMoveOf);
  function("reviewComment", &reviewCommentOf);
  function("toFrenchNotation", &toFrenchNotationOf);
  function("capitalise", &capitaliseOf);
  function("positionFacts", &positionFactsOf);
  function("describeBoard", &describeBoardOf);
  function("findUngroundedMentions", &findUngroundedMentionsOf);
  function("buildCoachPrompt", &buildCoachPromptOf);
  function("pawnsText", &pawnsTextOf);
  function("coachRetryQuestion", &retryQuestionOf);
  function("coachFactsReply", &factsReplyOf);
  function("withEngineAdvice", &withEngineAdviceOf);
}

}  // namespace pawnforge::wasm
