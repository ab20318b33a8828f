// Engine output, evaluations, verdicts and accuracy for the page. The page drives the engine
// (or the server) and hands the raw lines and records to these pure steps.
#include <emscripten/bind.h>

#include <string>
#include <vector>

#include "analysis/classification.h"
#include "analysis/evaluation.h"
#include "analysis_records.h"
#include "js_value.h"
#include "json/records_json.h"

namespace pawnforge::wasm {
namespace {

using emscripten::val;
using namespace pawnforge::analysis;

constexpr const char* kUnreadableRecord = "Données d’analyse illisibles";

double winPercentOf(double centipawnsWhite) { return winPercent(centipawnsWhite); }

val neutralEvaluationOf() { return toJs(records::toJson(neutralEvaluation())); }

val uciToSanLineOf(const std::string& fen, const val& movesUci) {
  std::vector<std::string> moves;
  if (!stringsFromJs(movesUci, moves)) return errorValue(kUnreadableRecord);
  auto san = uciToSanLine(fen, moves);
  return san ? toJs(Json(*san)) : errorValue(san.error());
}

// {turn, lines}, or {error} with the FEN message when the FEN cannot be read and a line needs it.
// Lines that are not strings count as garbage and are skipped like any malformed engine text.
val parseUciInfoLinesOf(const std::string& fen, const val& rawLines) {
  std::vector<std::string> lines;
  if (rawLines.isArray()) {
    const unsigned length = rawLines["length"].as<unsigned>();
    for (unsigned i = 0; i < length; ++i) {
      val item = rawLines[i];
      if (item.isString()) lines.push_back(item.as<std::string>());
    }
  }
  auto analysis = parseUciInfoLines(fen, lines);
  return analysis ? toJs(records::toJson(*analysis)) : errorValue(analysis.error());
}

// The full AnalysisResult of a request and the analyser's LineAnalysis.
val assembleAnalysisOf(const val& requestValue, const val& analysisValue) {
  auto request = records::analysisRequestFromJson(jsonFromJs(requestValue));
  auto analysis = records::lineAnalysisFromJson(jsonFromJs(analysisValue));
  if (!request || !analysis) return errorValue(kUnreadableRecord);
  return toJs(records::toJson(assembleAnalysis(*request, *analysis)));
}

// A {fen, evalCpWhite, mateWhite, winPercentWhite} record (an AnalysisResult qualifies), or
// nothing for null/undefined. `ok` turns false for anything else.
std::optional<EvaluatedFen> readEvaluatedFen(const val& value, bool& ok) {
  if (value.isNull() || value.isUndefined()) return std::nullopt;
  const Json json = jsonFromJs(value);
  auto evaluation = readEvaluation(json);
  if (!evaluation || !json.contains("fen") || !json["fen"].is_string()) {
    ok = false;
    return std::nullopt;
  }
  return EvaluatedFen{json["fen"].get<std::string>(), *evaluation};
}

val displayedEvaluationOf(const std::string& currentFen, const val& reviewedMove, const val& latestAnalysis,
                          const val& lastShown) {
  bool ok = true;
  auto reviewed = readEvaluatedFen(reviewedMove, ok);
  auto latest = readEvaluatedFen(latestAnalysis, ok);
  auto last = readEvaluation(jsonFromJs(lastShown));
  if (!ok || !last) return errorValue(kUnreadableRecord);
  return toJs(records::toJson(displayedEvaluation(currentFen, reviewed, latest, *last)));
}

std::string classifyMoveOf(double moverBefore, double moverAfter) {
  return std::string(classificationName(classifyMove(moverBefore, moverAfter)));
}

double moveAccuracyOf(double moverBefore, double moverAfter) { return moveAccuracy(moverBefore, moverAfter); }

// {classification, accuracy, isEngineBest, after} for {mover, before, after, uci, san, bestUci?, bestSan?}.
val judgeMoveOf(const val& moveValue) {
  auto move = readPlayedMove(jsonFromJs(moveValue));
  if (!move) return errorValue(kUnreadableRecord);
  const MoveJudgement judgement = judgeMove(*move);
  return toJs(Json{{"classification", std::string(classificationName(judgement.classification))},
                   {"accuracy", judgement.accuracy},
                   {"isEngineBest", judgement.isEngineBest},
                   {"after", records::toJson(judgement.after)}});
}

val newSideSummaryOf() { return toJs(records::toJson(newSideSummary())); }

// One side's summary from its judged moves [{classification, accuracy}, …].
val sideSummaryOf(const val& movesValue) {
  const Json moves = jsonFromJs(movesValue);
  if (!moves.is_array()) return errorValue(kUnreadableRecord);
  SideSummaryBuilder builder;
  for (const Json& move : moves) {
    if (!move.is_object() || !move.contains("classification") || !move["classification"].is_string() ||
        !move.contains("accuracy") || !move["accuracy"].is_number()) {
      return errorValue(kUnreadableRecord);
    }
    builder.add(move["classification"].get<std::string>(), move["accuracy"].get<double>());
  }
  return toJs(records::toJson(builder.summary()));
}

val classificationStyleOf(const std::string& classification) {
  return toJs(records::toJson(classificationStyle(classification)));
}

}  // namespace

EMSCRIPTEN_BINDINGS(pawnforge_analysis) {
  using emscripten::function;
  function("winPercent", &winPercentOf);
  function("neutralEvaluation", &neutralEvaluationOf);
  function("uciToSanLine", &uciToSanLineOf);
  function("parseUciInfoLines", &parseUciInfoLinesOf);
  function("assembleAnalysis", &assembleAnalysisOf);
  function("displayedEvaluation", &displayedEvaluationOf);
  function("classifyMove", &classifyMoveOf);
  function("moveAccuracy", &moveAccuracyOf);
  function("judgeMove", &judgeMoveOf);
  function("newSideSummary", &newSideSummaryOf);
  function("sideSummary", &sideSummaryOf);
  function("classificationStyle", &classificationStyleOf);
}

}  // namespace pawnforge::wasm
