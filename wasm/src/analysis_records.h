// JSON forms of the analysis records (evaluations, engine lines, analyses) in both directions.
// Records coming from JavaScript are checked field by field: a missing or mistyped field makes
// the whole record unreadable rather than aborting the module.
#pragma once

#include <emscripten/val.h>

#include <optional>

#include "analysis/classification.h"
#include "analysis/evaluation.h"
#include "js_value.h"

namespace pawnforge::wasm {

// Any JavaScript value as JSON (through JSON.stringify); a discarded value when it has no JSON form.
Json jsonFromJs(const emscripten::val& value);

Json evaluationJson(const analysis::Evaluation& evaluation);
Json engineLineJson(const analysis::EngineLine& line);
Json lineAnalysisJson(const analysis::LineAnalysis& analysis);
Json analysisResultJson(const analysis::AnalysisResult& result);
Json sideSummaryJson(const analysis::SideSummary& summary);

std::optional<analysis::Evaluation> readEvaluation(const Json& json);
std::optional<analysis::EngineLine> readEngineLine(const Json& json);
std::optional<analysis::LineAnalysis> readLineAnalysis(const Json& json);
std::optional<analysis::AnalysisRequest> readAnalysisRequest(const Json& json);
std::optional<analysis::PlayedMove> readPlayedMove(const Json& json);

// Reads an optional member: absent or null gives nothing, the wrong type makes `ok` false.
std::optional<int> readOptionalInt(const Json& json, const char* name, bool& ok);

}  // namespace pawnforge::wasm
