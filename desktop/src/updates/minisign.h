// minisign signatures of update packages: Ed25519 over the BLAKE2b-512 hash of the file (the
// prehashed "ED" form), plus the global signature that binds the trusted comment to it.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

#include "chess/result.h"

namespace pawnforge::desktop::minisign {

struct PublicKey {
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 32> key{};
};

struct Signature {
  std::array<uint8_t, 8> keyId{};
  std::array<uint8_t, 64> signature{};  // over BLAKE2b-512 of the file
  std::string trustedComment;           // the text after "trusted comment: "
  std::array<uint8_t, 64> globalSignature{};  // over signature || trustedComment
};

// The key as the build carries it: base64 of the two-line public key file (comment line and key
// line). The bare key line ("RWQ…") is accepted too.
Result<PublicKey, std::string> parsePublicKey(std::string_view text);

// The four-line .minisig text. Refuses the legacy non-prehashed "Ed" form.
Result<Signature, std::string> parseSignature(std::string_view text);

// Checks the key id, the signature of `hash` (BLAKE2b-512 of the file) and the global signature.
Result<std::monostate, std::string> verifyHash(const PublicKey& key, const Signature& signature,
                                               const std::array<uint8_t, 64>& hash);

// BLAKE2b-512 of a file, read in chunks.
Result<std::array<uint8_t, 64>, std::string> hashFile(const std::filesystem::path& file);

// Parses `signatureText` and checks it against the file's contents.
Result<std::monostate, std::string> verifyFile(const PublicKey& key, std::string_view signatureText,
                                               const std::filesystem::path& file);

}  // namespace pawnforge::desktop::minisign
