/*
 * Holds the table that settings records, patches and backups are checked against, the list of time
 * controls, and the check of a complete http(s) address. Each table entry is built by a small
 * constexpr helper for its kind, and settingFields and findSettingField read the one static array.
 * isCompleteHttpAddress splits off the scheme, then checks the authority and the rest.
 */
#include "library/settings_rules.h"

#include <algorithm>

namespace pawnforge::library {
namespace {

// The allowed values of the Choice and NumberChoice fields; the table's spans point into these
// static arrays.
constexpr std::string_view kNotations[] = {"fr", "en"};
constexpr std::string_view kAiModes[] = {"server_asus", "local_ollama", "byok_cloud", "disabled"};
constexpr double kBotDelays[] = {0, 700, 1600};

// Each helper sets only its own kind's default; the other members keep the zero values of
// SettingField's initialisers.
constexpr SettingField text(std::string_view name, std::string_view value) {
  return {.name = name, .kind = FieldKind::Text, .textDefault = value};
}
constexpr SettingField flag(std::string_view name, bool value) {
  return {.name = name, .kind = FieldKind::Boolean, .flagDefault = value};
}
constexpr SettingField number(std::string_view name, double value, double min, double max, bool integer) {
  return {.name = name, .kind = FieldKind::Number, .numberDefault = value, .min = min, .max = max, .integer = integer};
}

// The order here is the order settingFields reports; the kinds without a helper use designated
// initialisers directly.
const SettingField kFields[] = {
    text("name", kDefaultDisplayName),
    text("avatar", "knight"),
    text("avatarColor", "amber"),
    text("bio", ""),
    text("favoriteOpening", ""),
    flag("shareChessCom", true),
    {.name = "chesscom", .kind = FieldKind::OptionalRecord},
    text("boardTheme", "emerald"),
    flag("coordinates", true),
    flag("showDests", true),
    flag("highlightLastMove", true),
    number("animationMs", 150, 0, 400, true),
    {.name = "notation", .kind = FieldKind::Choice, .textDefault = "fr", .choices = kNotations},
    number("botElo", 1400, 400, 3000, true),
    text("botPlaystyle", "human_balanced"),
    number("botTimeIdx", 0, 0, 4, true),
    number("mpTimeIdx", 2, 0, 4, true),
    {.name = "botDelayMs", .kind = FieldKind::NumberChoice, .numberDefault = 700, .numberChoices = kBotDelays},
    flag("showEvalInMatch", true),
    flag("autoQueen", false),
    flag("confirmResign", true),
    flag("showBotChat", true),
    flag("showEngineArrows", true),
    flag("muted", false),
    number("volume", 0.8, 0, 1, false),
    {.name = "serverUrl", .kind = FieldKind::OptionalAddress},
    {.name = "aiMode", .kind = FieldKind::Choice, .textDefault = "server_asus", .choices = kAiModes},
    {.name = "localOllamaUrl", .kind = FieldKind::HttpAddress, .textDefault = "http://127.0.0.1:11434"},
    text("localModel", "qwen3.5:9b"),
    {.name = "byokBaseUrl", .kind = FieldKind::HttpAddress, .textDefault = "https://api.openai.com/v1"},
    text("byokModel", "gpt-4o-mini"),
};

// Initial seconds and the increment in seconds per move; the first entry has 0 for both.
constexpr std::array<TimeControl, 5> kTimeControls{{
    {"Sans pendule", 0, 0},
    {"Bullet 1+0", 60, 0},
    {"Blitz 3+2", 180, 2},
    {"Blitz 5+0", 300, 0},
    {"Rapide 10+0", 600, 0},
}};

bool isHostCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
         c == '_' || c == '[' || c == ']' || c == ':';
}

}  // namespace

std::span<const SettingField> settingFields() { return kFields; }

const SettingField* findSettingField(std::string_view name) {
  // Linear search by exact name; an unknown name gives nullptr.
  auto it = std::find_if(std::begin(kFields), std::end(kFields), [&](const SettingField& f) { return f.name == name; });
  return it == std::end(kFields) ? nullptr : &*it;
}

bool isCompleteHttpAddress(std::string_view text) {
  std::string_view rest;
  if (text.starts_with("http://")) {
    rest = text.substr(7);
  } else if (text.starts_with("https://")) {
    rest = text.substr(8);
  } else {
    return false;
  }
  // The authority ends at the first '/', '?' or '#'; when there is none, substr with npos takes
  // the rest.
  const auto hostEnd = rest.find_first_of("/?#");
  const std::string_view authority = rest.substr(0, hostEnd);
  if (authority.empty() || authority.front() == ':' || authority.front() == '.' || authority.back() == ':' ||
      authority.back() == '.') {
    return false;
  }
  if (!std::all_of(authority.begin(), authority.end(), isHostCharacter)) return false;
  // A port, when written, is all digits (a bracketed IPv6 host carries its own colons).
  const auto bracket = authority.rfind(']');
  const auto colon = authority.rfind(':');
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    const std::string_view port = authority.substr(colon + 1);
    // The port must be at most five characters, all digits, for example 11434.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      return false;
    }
  }
  // A space or control character anywhere after the scheme, path included, fails; as unsigned,
  // bytes above 0x7F pass this test.
  for (char c : rest) {
    if (static_cast<unsigned char>(c) <= 0x20) return false;
  }
  return true;
}

const std::array<TimeControl, 5>& timeControls() { return kTimeControls; }

}  // namespace pawnforge::library
