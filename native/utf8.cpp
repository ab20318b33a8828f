/*
 * Checks UTF-8 by decoding text one code point at a time with a shared decoder that returns each
 * sequence's length, or 0 when the sequence does not decode. isValidUtf8 stops at the first 0.
 * hasControlCharacter instead steps one byte past it, so it judges only sequences that decode.
 */
#include "native/utf8.h"

#include <cstdint>

namespace pawnforge::native {
namespace {

// Decodes one code point at `pos`; returns its length in bytes, or 0 when malformed.
size_t decode(std::string_view text, size_t pos, char32_t& codePoint) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t lead = byte(pos);
  size_t length;
  char32_t min;
  if (lead < 0x80) {
    codePoint = lead;
    return 1;
  } else if ((lead & 0xE0) == 0xC0) {
    // Example: for 0xC3 0xA9, the lead byte gives 0x03, then (0x03 << 6) | 0x29 gives U+00E9, 2
    // bytes long.
    length = 2, min = 0x80, codePoint = lead & 0x1F;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3, min = 0x800, codePoint = lead & 0x0F;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4, min = 0x10000, codePoint = lead & 0x07;
  } else {
    return 0;
  }
  if (pos + length > text.size()) return 0;
  for (size_t i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) return 0;
    codePoint = (codePoint << 6) | (byte(pos + i) & 0x3F);
  }
  // The minimum rejects overlong forms: 0xC0 0x80 decodes to 0, which is below 0x80, so the
  // decoder returns 0.
  if (codePoint < min || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

bool isValidUtf8(std::string_view text) {
  char32_t codePoint;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = decode(text, pos, codePoint);
    if (length == 0) return false;
    pos += length;
  }
  return true;
}

bool hasControlCharacter(std::string_view text) {
  char32_t codePoint;
  for (size_t pos = 0; pos < text.size();) {
    const size_t length = decode(text, pos, codePoint);
    if (length == 0) {
      // Malformed bytes are not a control character; the caller's UTF-8 check handles them.
      pos += 1;
      continue;
    }
    // Matches the C0 range, DEL and the C1 range.
    if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) return true;
    pos += length;
  }
  return false;
}

}  // namespace pawnforge::native
