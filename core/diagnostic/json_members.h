// Defensive access to members of outside JSON: a member that is missing or of another type reads
// as nothing, and numbers are brought into range before they become integers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "json/records_json.h"

namespace pawnforge::diagnostic::json_members {

using records::Json;

// The member `name` of `object`, or null when `object` is not an object or lacks it.
inline const Json* member(const Json& object, const char* name) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(name);
  return it == object.end() ? nullptr : &*it;
}

inline std::optional<std::string> text(const Json& object, const char* name) {
  const Json* value = member(object, name);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

// A number as a whole number within [low, high] (fractions rounded), else nothing.
inline std::optional<std::int64_t> wholeNumber(const Json& value, std::int64_t low, std::int64_t high) {
  if (value.is_number_integer()) {
    if (value.is_number_unsigned()) {
      const auto n = value.get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(high)) return std::nullopt;
      return static_cast<std::int64_t>(n) >= low ? std::optional<std::int64_t>(static_cast<std::int64_t>(n))
                                                 : std::nullopt;
    }
    const auto n = value.get<std::int64_t>();
    return n >= low && n <= high ? std::optional<std::int64_t>(n) : std::nullopt;
  }
  if (value.is_number_float()) {
    const double d = std::round(value.get<double>());
    if (!std::isfinite(d) || d < static_cast<double>(low) || d > static_cast<double>(high)) return std::nullopt;
    return static_cast<std::int64_t>(d);
  }
  return std::nullopt;
}

inline std::optional<int> intMember(const Json& object, const char* name, int low, int high) {
  const Json* value = member(object, name);
  if (value == nullptr) return std::nullopt;
  auto n = wholeNumber(*value, low, high);
  return n ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
}

}  // namespace pawnforge::diagnostic::json_members
