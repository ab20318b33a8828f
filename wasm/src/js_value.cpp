/*
 * Converts JSON to JavaScript values through JSON.parse, builds {error} objects, and reads arrays
 * whose items must all be strings.
 */
#include "js_value.h"

namespace pawnforge::wasm {

using emscripten::val;

val toJs(const Json& value) {
  // Compact text; the replace handler substitutes invalid UTF-8 instead of throwing.
  const std::string text = value.dump(-1, ' ', false, Json::error_handler_t::replace);
  return val::global("JSON").call<val>("parse", text);
}

val errorValue(std::string_view message) {
  val result = val::object();
  result.set("error", std::string(message));
  return result;
}

bool stringsFromJs(const val& array, std::vector<std::string>& out) {
  if (!array.isArray()) return false;
  const unsigned length = array["length"].as<unsigned>();
  out.clear();
  out.reserve(length);
  for (unsigned i = 0; i < length; ++i) {
    val item = array[i];
    if (!item.isString()) return false;
    out.push_back(item.as<std::string>());
  }
  return true;
}

}  // namespace pawnforge::wasm
