/*
 * Turns records that come from JavaScript into analysis values, checking one field at a time.
 * Small readers look a field up and report whether it exists with the right type. `intOf` accepts
 * whole numbers that fit in an int, whether the JSON holds them as integers or as doubles.
 * `readEvaluation` and `readPlayedMove` build on these readers and give nothing as soon as a
 * required field fails. `readOptionalInt` only ever sets `ok` to false, so a caller can make
 * several reads and check the flag once at the end.
 */
#include "analysis_records.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace pawnforge::wasm {

using namespace pawnforge::analysis;

namespace {

// A JSON number that is a whole value inside int's range (JavaScript numbers arrive as doubles).
std::optional<int> intOf(const Json& value) {
  if (value.is_number_integer()) {
    const auto wide = value.get<std::int64_t>();
    // An unsigned value is compared as unsigned first, so a value too large for int64 cannot pass
    // the signed range test as a negative number.
    if (value.is_number_unsigned() && value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT_MAX)) return std::nullopt;
    if (wide < INT_MIN || wide > INT_MAX) return std::nullopt;
    return static_cast<int>(wide);
  }
  if (!value.is_number_float()) return std::nullopt;
  const double number = value.get<double>();
  // The negated test also rejects NaN, because every comparison with NaN is false. For example,
  // 3.0 gives 3, while 3.5 and 1e10 give nothing.
  if (!(number >= INT_MIN && number <= INT_MAX) || number != std::trunc(number)) return std::nullopt;
  return static_cast<int>(number);
}

bool readInt(const Json& json, const char* name, int& out) {
  auto found = json.find(name);
  if (found == json.end()) return false;
  auto value = intOf(*found);
  if (!value) return false;
  out = *value;
  return true;
}

bool readNumber(const Json& json, const char* name, double& out) {
  auto found = json.find(name);
  if (found == json.end() || !found->is_number()) return false;
  out = found->get<double>();
  return true;
}

bool readText(const Json& json, const char* name, std::string& out) {
  auto found = json.find(name);
  if (found == json.end() || !found->is_string()) return false;
  out = found->get<std::string>();
  return true;
}

std::optional<Color> readColor(const Json& json, const char* name) {
  std::string text;
  if (!readText(json, name, text)) return std::nullopt;
  return chess::parseColor(text);
}

}  // namespace

Json jsonFromJs(const emscripten::val& value) {
  const emscripten::val text = emscripten::val::global("JSON").call<emscripten::val>("stringify", value);
  // JSON.stringify returns undefined for values such as undefined or a function. The discarded
  // value then fails every is_object check, and parsing with exceptions off gives the same result
  // for malformed text.
  if (!text.isString()) return Json(Json::value_t::discarded);
  return Json::parse(text.as<std::string>(), nullptr, false);
}

std::optional<int> readOptionalInt(const Json& json, const char* name, bool& ok) {
  auto found = json.find(name);
  // Null counts as absent, so the page can send null for "no mate". A present value such as 2.5 or
  // "3" is refused.
  if (found == json.end() || found->is_null()) return std::nullopt;
  int value = 0;
  if (!readInt(json, name, value)) {
    ok = false;
    return std::nullopt;
  }
  return value;
}

std::optional<Evaluation> readEvaluation(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  Evaluation evaluation;
  bool ok = readInt(json, "evalCpWhite", evaluation.evalCpWhite);
  evaluation.mateWhite = readOptionalInt(json, "mateWhite", ok);
  // A missing winPercentWhite is derived from evalCpWhite instead of making the record unreadable.
  if (!readNumber(json, "winPercentWhite", evaluation.winPercentWhite)) evaluation.winPercentWhite = winPercent(evaluation.evalCpWhite);
  return ok ? std::optional(evaluation) : std::nullopt;
}

std::optional<PlayedMove> readPlayedMove(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  PlayedMove move;
  auto mover = readColor(json, "mover");
  // The key is checked before operator[] because reading a missing key through a const Json is not
  // allowed.
  auto before = json.contains("before") ? readEvaluation(json["before"]) : std::nullopt;
  auto after = json.contains("after") ? readEvaluation(json["after"]) : std::nullopt;
  if (!mover || !before || !after) return std::nullopt;
  move.mover = *mover;
  move.before = *before;
  move.after = *after;
  if (!readText(json, "uci", move.uci) || !readText(json, "san", move.san)) return std::nullopt;
  // The engine may have given no best move: an absent best reads as an empty text.
  if (json.contains("bestUci") && !readText(json, "bestUci", move.bestUci)) return std::nullopt;
  if (json.contains("bestSan") && !readText(json, "bestSan", move.bestSan)) return std::nullopt;
  return move;
}

}  // namespace pawnforge::wasm
