// UTF-8 checks for text that crosses into JSON (engine output, stored files, FENs).
#pragma once

#include <string_view>

namespace pawnforge::native {

inline constexpr std::string_view kInvalidUtf8 = "stream did not contain valid UTF-8";

// True when `text` is well-formed UTF-8 (no overlongs, surrogates or values above U+10FFFF).
bool isValidUtf8(std::string_view text);

// True when valid UTF-8 `text` holds a control character: below U+0020, or U+007F to U+009F.
bool hasControlCharacter(std::string_view text);

}  // namespace pawnforge::native
