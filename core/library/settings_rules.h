// The AppSettings fields: their defaults and what a valid value is. Stored records, patches and
// backups are checked field by field against this table; a field that fails keeps its default.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace pawnforge::library {

inline constexpr std::string_view kAppVersion = PAWNFORGE_VERSION;  // set by the build
inline constexpr std::string_view kDefaultDisplayName = "Joueur";

enum class FieldKind {
  Text,            // any text (ids that are drawn with a fallback, names, models)
  Choice,          // one text of `choices`
  Boolean,
  Number,          // a finite number in [min, max]; integer when `integer`
  NumberChoice,    // one number of `numberChoices`
  HttpAddress,     // a complete http(s) address
  OptionalAddress, // null, or a complete http(s) address
  OptionalRecord,  // null, or a record (the linked Chess.com account)
};

struct SettingField {
  std::string_view name;
  FieldKind kind;
  std::string_view textDefault = {};
  double numberDefault = 0;
  bool flagDefault = false;
  double min = 0;
  double max = 0;
  bool integer = false;
  std::span<const std::string_view> choices = {};
  std::span<const double> numberChoices = {};
};

// Every field, in the order of the defaults record.
std::span<const SettingField> settingFields();
const SettingField* findSettingField(std::string_view name);

// Scheme, a host, nothing but an optional port and path after it: "http://127.0.0.1:4100".
bool isCompleteHttpAddress(std::string_view text);

struct TimeControl {
  std::string_view label;
  int initialSeconds;
  int incrementSeconds;
};

const std::array<TimeControl, 5>& timeControls();

}  // namespace pawnforge::library
