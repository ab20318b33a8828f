// The key-value store: one file "{key}.json" per key in the store directory.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "chess/result.h"

namespace pawnforge::desktop::store {

inline constexpr std::string_view kInvalidKey = "Clé de stockage invalide";
inline constexpr size_t kMaxKeyBytes = 64;

// 1 to 64 bytes, each a-z, 0-9 or '_': a key can never name a path outside the store.
bool isValidKey(std::string_view key);

// The path of "{key}.json" in `dir`, or kInvalidKey.
Result<std::filesystem::path, std::string> file(const std::filesystem::path& dir, std::string_view key);

// The stored text, or nothing when the key has no file. Fails with kInvalidKey, the system's
// text, or the invalid-UTF-8 text. Never creates the directory.
Result<std::optional<std::string>, std::string> read(const std::filesystem::path& dir, std::string_view key);

// Stores `contents` byte for byte through "{key}.tmp" and a rename, both flushed to the device,
// creating `dir` if needed. On failure the previous value stays whole. Callers serialise writes.
Result<std::monostate, std::string> write(const std::filesystem::path& dir, std::string_view key,
                                          std::string_view contents);

}  // namespace pawnforge::desktop::store
