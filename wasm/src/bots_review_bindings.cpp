// The bot's move choice and the game review as the core's pure steps: the page asks the engine
// what a plan names and hands the answers back. Randomness comes from a JavaScript function so
// the page uses its platform source and tests can fix it.
#include <emscripten/bind.h>

#include <cmath>
#include <string>
#include <vector>

#include "analysis/review.h"
#include "analysis_records.h"
#include "bots/bot_move.h"
#include "bots/playstyles.h"
#include "js_value.h"
#include "json/records_json.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;

constexpr const char* kUnreadableRecord = "Données d’analyse illisibles";

// The largest double below 1: a source must stay inside [0, 1).
constexpr double kBelowOne = 0x1.fffffffffffffp-1;

// A caller's function returning [0, 1); anything else than a function uses Math.random. A value
// outside the range (or not a number) is pulled back into it rather than letting an index run
// past a list in the core.
UniformSource uniformSourceOf(const val& random) {
  val function = random.typeOf().as<std::string>() == "function" ? random : val::global("Math")["random"];
  return [function]() {
    const val drawn = function();
    const double u = drawn.isNumber() ? drawn.as<double>() : 0.0;
    if (!(u >= 0.0)) return 0.0;  // also NaN
    return u < 1.0 ? u : kBelowOne;
  };
}

val playstyleCatalogueOf() {
  Json styles = Json::array();
  for (const bots::Playstyle& style : bots::playstyleCatalogue()) styles.push_back(records::toJson(style));
  return toJs(styles);
}

// {fen, depth, multipv, bookUci, bookSan}: the one engine request of the choice, or {error} with
// the FEN message or "La partie est déjà terminée.".
val planBotMoveOf(const val& requestValue, const val& random) {
  auto request = records::botMoveRequestFromJson(jsonFromJs(requestValue));
  if (!request) return errorValue(request.error());
  auto plan = bots::planBotMove(*request, uniformSourceOf(random));
  return plan ? toJs(records::toJson(*plan)) : errorValue(plan.error());
}

// The BotMove from the engine's answer to the plan, or {error} when no candidate is usable.
val finishBotMoveOf(const val& requestValue, const val& planValue, const val& analysisValue, const val& random) {
  auto request = records::botMoveRequestFromJson(jsonFromJs(requestValue));
  if (!request) return errorValue(request.error());
  auto plan = records::botPlanFromJson(jsonFromJs(planValue));
  if (!plan) return errorValue(plan.error());
  auto analysis = records::lineAnalysisFromJson(jsonFromJs(analysisValue));
  if (!analysis) return errorValue(analysis.error());
  auto move = bots::finishBotMove(*request, *plan, *analysis, uniformSourceOf(random));
  return move ? toJs(records::toJson(*move)) : errorValue(move.error());
}

// {headers, opening, plies: [{san, uci}], fens}: the positions to analyse, in order.
val planReviewOf(const std::string& pgn) {
  auto plan = analysis::planReview(pgn);
  return plan ? toJs(records::toJson(*plan)) : errorValue(plan.error());
}

// The GameReview from the plan and one LineAnalysis per FEN of the plan, in the same order. A
// count that does not match is a driver's mistake, refused rather than read as missing answers.
val assembleReviewOf(const val& planValue, const val& analysesValue) {
  auto plan = records::reviewPlanFromJson(jsonFromJs(planValue));
  if (!plan) return errorValue(plan.error());
  const Json answers = jsonFromJs(analysesValue);
  if (!answers.is_array()) return errorValue(kUnreadableRecord);
  const bool nothingToReview = plan->plies.empty() && answers.empty();
  if (!nothingToReview && answers.size() != plan->fens.size()) return errorValue(kUnreadableRecord);
  std::vector<analysis::LineAnalysis> analyses;
  analyses.reserve(answers.size());
  for (const Json& answer : answers) {
    auto analysis = records::lineAnalysisFromJson(answer);
    if (!analysis) return errorValue(analysis.error());
    analyses.push_back(std::move(*analysis));
  }
  return toJs(records::toJson(analysis::assembleReview(*plan, analyses)));
}

val readPgnHeadersOf(const std::string& pgn) { return toJs(records::toJson(analysis::readPgnHeaders(pgn))); }

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_bots_review) {
  using emscripten::function;
  function("playstyleCatalogue", &playstyleCatalogueOf);
  function("planBotMove", &planBotMoveOf);
  function("finishBotMove", &finishBotMoveOf);
  function("planReview", &planReviewOf);
  function("assembleReview", &assembleReviewOf);
  function("readPgnHeaders", &readPgnHeadersOf);
  // The depth every reviewed position is searched at, so every driver asks the same.
  emscripten::constant("reviewDepth", analysis::kReviewDepth);
}

}  // namespace pawnforge::wasm
