#include "json/flat_object.h"

namespace pawnforge::records {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// A JSON string with no escape and no byte outside printable ASCII, starting at `at` (its
// opening quote); moves `at` past the closing quote.
std::optional<std::string_view> plainString(std::string_view text, std::size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  const std::size_t start = ++at;
  for (; at < text.size(); ++at) {
    const char c = text[at];
    if (c == '"') return text.substr(start, at++ - start);
    if (c < 0x20 || c >= 0x7f || c == '\\') return std::nullopt;
  }
  return std::nullopt;
}

void skipSpaces(std::string_view text, std::size_t& at) {
  while (at < text.size() && isSpace(text[at])) ++at;
}

}  // namespace

std::optional<FlatObject> FlatObject::read(std::string_view text) {
  FlatObject object;
  std::size_t at = 0;
  skipSpaces(text, at);
  if (at >= text.size() || text[at++] != '{') return std::nullopt;
  for (;;) {
    skipSpaces(text, at);
    const auto name = plainString(text, at);
    if (!name) return std::nullopt;
    skipSpaces(text, at);
    if (at >= text.size() || text[at++] != ':') return std::nullopt;
    skipSpaces(text, at);
    const auto value = plainString(text, at);
    if (!value) return std::nullopt;
    // A name given twice is left to the whole parser, which decides which one counts.
    if (object.find(*name) || object.count_ == kMaxMembers) return std::nullopt;
    object.members_[object.count_++] = {*name, *value};
    skipSpaces(text, at);
    if (at >= text.size()) return std::nullopt;
    const char next = text[at++];
    if (next == '}') break;
    if (next != ',') return std::nullopt;
  }
  skipSpaces(text, at);
  if (at != text.size()) return std::nullopt;
  return object;
}

std::optional<std::string_view> FlatObject::find(std::string_view name) const {
  for (std::size_t i = 0; i < count_; ++i) {
    if (members_[i].first == name) return members_[i].second;
  }
  return std::nullopt;
}

}  // namespace pawnforge::records
