// Typed arguments of a command call, taken by name from its JSON object. The error texts are the
// ones a caller sees when an argument is missing or of the wrong type; the command never runs then.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chess/result.h"

namespace pawnforge::native {

// "invalid args `{name}` for command `{command}`: {reason}"
std::string invalidArgsText(std::string_view command, std::string_view name, std::string_view reason);

// A JSON string member of `args`.
Result<std::string, std::string> stringArg(const nlohmann::json& args, std::string_view command,
                                           std::string_view name);

// A JSON integer member of `args` in 0 .. 4294967295 (no fractions, no negatives, no strings).
Result<uint32_t, std::string> u32Arg(const nlohmann::json& args, std::string_view command,
                                     std::string_view name);

// How a JSON value is named in a type mismatch, e.g. "floating point `2.5`".
std::string describeJsonValue(const nlohmann::json& value);

}  // namespace pawnforge::native
