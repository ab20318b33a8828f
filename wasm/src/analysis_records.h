// Reading the analysis records that arrive from JavaScript and have no shared JSON reader
// (evaluations, played moves); the shared forms are in core/json/records_json.h. Records are
// checked field by field: a missing or mistyped field makes the whole record unreadable rather
// than aborting the module.
#pragma once

#include <emscripten/val.h>

#include <optional>

#include "analysis/classification.h"
#include "analysis/evaluation.h"
#include "js_value.h"

namespace pawnforge::wasm {

// Any JavaScript value as JSON (through JSON.stringify); a discarded value when it has no JSON form.
Json jsonFromJs(const emscripten::val& value);

std::optional<analysis::Evaluation> readEvaluation(const Json& json);
std::optional<analysis::PlayedMove> readPlayedMove(const Json& json);

// Reads an optional member: absent or null gives nothing, the wrong type makes `ok` false.
std::optional<int> readOptionalInt(const Json& json, const char* name, bool& ok);

}  // namespace pawnforge::wasm
