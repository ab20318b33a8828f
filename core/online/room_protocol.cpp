/*
 * Checks field values of the room protocol. Session ids, names and room codes are measured in
 * UTF-8 code points. Client ids, app versions and UCI texts are checked byte by byte against a
 * character set or a size. normalizeRoomCode trims a typed code and puts it in capitals.
 */
#include "online/room_protocol.h"

#include <cctype>

namespace pawnforge::online {
namespace {

// Code points in valid UTF-8, or -1 when the bytes are not valid UTF-8.
long long countCodePoints(std::string_view text) {
  long long count = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    // The lead byte gives the sequence length: below 0x80 one byte, 110xxxxx two, 1110xxxx three,
    // 11110xxx four. Any other lead, such as a lone continuation byte, yields 0 and rejects the
    // text.
    std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    // Also rejects a sequence cut short by the end of the text.
    if (length == 0 || i + length > text.size()) return -1;
    for (std::size_t k = 1; k < length; ++k) {
      // Each following byte must be a continuation byte, 10xxxxxx.
      if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return -1;
    }
    i += length;
    ++count;
  }
  return count;
}

bool allOf(std::string_view text, bool (*accept)(char)) {
  for (char c : text) {
    if (!accept(c)) return false;
  }
  return true;
}

}  // namespace

bool textFits(std::string_view text, std::size_t low, std::size_t high) {
  const long long count = countCodePoints(text);
  // Example: "é" is two bytes but one code point, so it fits [1, 32]. Invalid text gives -1 and
  // never fits, even when low is 0.
  return count >= 0 && static_cast<std::size_t>(count) >= low && static_cast<std::size_t>(count) <= high;
}

bool validSessionId(std::string_view text) { return textFits(text, 4, 64); }

bool validClientId(std::string_view text) {
  return text.size() >= 16 && text.size() <= 40 &&
         allOf(text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); });
}

bool validPlayerName(std::string_view text) { return textFits(text, 1, 32); }

bool validAppVersion(std::string_view text) {
  return text.size() >= 3 && text.size() <= 12 && allOf(text, [](char c) { return (c >= '0' && c <= '9') || c == '.'; });
}

bool validRoomCode(std::string_view text) { return textFits(text, 4, 12); }

bool validUciText(std::string_view text) { return text.size() == 4 || text.size() == 5; }

std::string normalizeRoomCode(std::string_view text) {
  auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!text.empty() && space(text.front())) text.remove_prefix(1);
  while (!text.empty() && space(text.back())) text.remove_suffix(1);
  std::string code(text);
  // The cast to unsigned char keeps bytes above 0x7F valid input for toupper.
  for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return code;
}

}  // namespace pawnforge::online
