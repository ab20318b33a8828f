// Turning C++ results into JavaScript values: records cross as JSON objects with camelCase
// names, "nothing" crosses as null and a failure with a message as {error: "message"}.
#pragma once

#include <emscripten/val.h>

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace pawnforge::wasm {

using Json = nlohmann::ordered_json;

// Invalid UTF-8 (PGN text may carry any bytes) is replaced, never an abort.
emscripten::val toJs(const Json& value);
emscripten::val errorValue(std::string_view message);
inline emscripten::val nullValue() { return emscripten::val::null(); }

// A JS array of strings; anything else (or a non-string item) gives nothing.
bool stringsFromJs(const emscripten::val& array, std::vector<std::string>& out);

}  // namespace pawnforge::wasm
