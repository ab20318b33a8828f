/*
 * Reads named, typed arguments from a command's JSON object and builds the texts a caller sees
 * when one is missing or wrong. A lookup finds the member, then stringArg or u32Arg either returns
 * its value or fails with text from invalidArgsText. describeJsonValue names the offending value
 * inside that text.
 */
#include "native/command_args.h"

#include <limits>

namespace pawnforge::native {
namespace {

// A non-object args is treated as having no members, so every lookup reports the key as missing.
// The pointer refers into args.
const nlohmann::json* member(const nlohmann::json& args, std::string_view name) {
  if (!args.is_object()) return nullptr;
  const auto found = args.find(name);
  return found == args.end() ? nullptr : &*found;
}

// For command `c` and key `rid` the text is "invalid args `rid` for command `c`: command c missing
// required key rid".
std::string missingText(std::string_view command, std::string_view name) {
  return invalidArgsText(command, name,
                         "command " + std::string(command) + " missing required key " + std::string(name));
}

}  // namespace

std::string invalidArgsText(std::string_view command, std::string_view name, std::string_view reason) {
  return "invalid args `" + std::string(name) + "` for command `" + std::string(command) +
         "`: " + std::string(reason);
}

std::string describeJsonValue(const nlohmann::json& value) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      return "null";
    case nlohmann::json::value_t::boolean:
      return "boolean `" + value.dump() + "`";
    case nlohmann::json::value_t::number_integer:
    case nlohmann::json::value_t::number_unsigned:
      return "integer `" + value.dump() + "`";
    case nlohmann::json::value_t::number_float:
      return "floating point `" + value.dump() + "`";
    case nlohmann::json::value_t::string:
      // dump adds the quotes, so the string 30000 reads string "30000".
      return "string " + value.dump();
    case nlohmann::json::value_t::array:
      return "sequence";
    case nlohmann::json::value_t::object:
      return "map";
    default:
      return "value";
  }
}

Result<std::string, std::string> stringArg(const nlohmann::json& args, std::string_view command,
                                           std::string_view name) {
  const nlohmann::json* value = member(args, name);
  if (!value) return fail(missingText(command, name));
  if (!value->is_string()) {
    return fail(invalidArgsText(command, name,
                                "invalid type: " + describeJsonValue(*value) + ", expected a string"));
  }
  return value->get<std::string>();
}

Result<uint32_t, std::string> u32Arg(const nlohmann::json& args, std::string_view command,
                                     std::string_view name) {
  const nlohmann::json* value = member(args, name);
  if (!value) return fail(missingText(command, name));
  // Parsed JSON holds non-negative integers as unsigned, values built in code as signed.
  const bool fits = (value->is_number_unsigned() && value->get<uint64_t>() <= std::numeric_limits<uint32_t>::max()) ||
                    (value->type() == nlohmann::json::value_t::number_integer && value->get<int64_t>() >= 0 &&
                     value->get<int64_t>() <= std::numeric_limits<uint32_t>::max());
  // A signed value that passed the range check is non-negative, so reading it as uint64_t keeps
  // its value.
  if (fits) return static_cast<uint32_t>(value->get<uint64_t>());
  // This also holds for unsigned values, so 4294967296 and -1 both report "invalid value". Floats,
  // strings and other kinds report "invalid type".
  if (value->is_number_integer()) {
    return fail(invalidArgsText(command, name,
                                "invalid value: " + describeJsonValue(*value) + ", expected u32"));
  }
  return fail(invalidArgsText(command, name,
                              "invalid type: " + describeJsonValue(*value) + ", expected u32"));
}

}  // namespace pawnforge::native
