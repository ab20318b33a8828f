/*
 * Parses minisign public keys and .minisig signatures with libsodium and checks an update file
 * against them. Only the prehashed form is accepted: hashFile streams the file into a BLAKE2b-512
 * hash, and verifyHash checks the Ed25519 signature of that hash. It then checks the global
 * signature over the signature bytes followed by the trusted comment, so the comment cannot be
 * swapped. verifyFile chains parsing, hashing and verification, and every entry point first calls
 * sodiumReady, which runs sodium_init once.
 */
#include "updates/minisign.h"

#include <sodium.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

#include "native/os_error.h"

namespace pawnforge::desktop::minisign {
namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kBadKey = "Clé publique des mises à jour invalide";
constexpr std::string_view kBadSignature = "Signature du paquet illisible";

bool sodiumReady() {
  // A function-local static, so sodium_init runs on the first call only and its result, failure
  // included, is remembered for every later call.
  static const bool ready = sodium_init() >= 0;
  return ready;
}

std::optional<std::vector<uint8_t>> fromBase64(std::string_view text) {
  // Base64 always decodes to fewer bytes than its length, so text.size() bytes is enough; the
  // vector is cut to the decoded length after.
  std::vector<uint8_t> bytes(text.size());
  size_t length = 0;
  // No characters are ignored (nullptr), so an embedded space or line break makes decoding fail;
  // callers trim first.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                        sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

// Lines without their "\r\n" or "\n" ends; a last empty line is dropped.
std::vector<std::string_view> splitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  // For "a\r\nb\n" the loop yields "a" and "b": after "b\n" the text is empty and the loop stops,
  // so no trailing empty line appears.
  while (!text.empty()) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Only one '\r' is stripped per line.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// std::strchr also matches the string's terminating NUL, so a '\0' at either end is trimmed as
// well.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && std::strchr(" \t\r\n", text.front())) text.remove_prefix(1);
  while (!text.empty() && std::strchr(" \t\r\n", text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

Result<PublicKey, std::string> parsePublicKey(std::string_view text) {
  if (!sodiumReady()) return fail(std::string("libsodium indisponible"));
  text = trimmed(text);
  std::string keyLine(text);
  // The build's form is the whole file in base64; it decodes to text starting with the comment.
  if (auto file = fromBase64(text)) {
    const std::string decoded(file->begin(), file->end());
    const auto lines = splitLines(decoded);
    // When the decoded text is a key file, its second line is the key; otherwise keyLine keeps the
    // original text, so a bare key line, which also decodes, is still parsed below.
    if (lines.size() >= 2 && lines[0].starts_with(kUntrustedPrefix)) keyLine = std::string(trimmed(lines[1]));
  }
  const auto bytes = fromBase64(keyLine);
  // The key decodes to 42 bytes: the tag "Ed" (2), the key id (8) and the Ed25519 public key (32);
  // keys carry "Ed" even though signatures must carry "ED".
  if (!bytes || bytes->size() != 2 + 8 + 32 || (*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return fail(std::string(kBadKey));
  }
  PublicKey key;
  // Offsets follow that layout: the id at bytes 2 to 9, the key at 10 to 41.
  std::memcpy(key.keyId.data(), bytes->data() + 2, 8);
  std::memcpy(key.key.data(), bytes->data() + 10, 32);
  return key;
}

Result<Signature, std::string> parseSignature(std::string_view text) {
  if (!sodiumReady()) return fail(std::string("libsodium indisponible"));
  const auto lines = splitLines(text);
  // Lines after the fourth are ignored; the untrusted comment is only checked for its prefix,
  // never kept.
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix)) {
    return fail(std::string(kBadSignature));
  }
  const auto main = fromBase64(trimmed(lines[1]));
  const auto global = fromBase64(trimmed(lines[3]));
  // The signature line must be 74 bytes: two tag bytes, the 8-byte key id, then the 64-byte
  // signature; the global signature is a bare 64 bytes.
  if (!main || main->size() != 2 + 8 + 64 || !global || global->size() != 64) return fail(std::string(kBadSignature));
  if ((*main)[0] == 'E' && (*main)[1] == 'd') {
    // The legacy form signs the whole file in memory; only the hashed form is accepted.
    return fail(std::string("Signature refusée : ancien format minisign non haché"));
  }
  // After the legacy check, only exactly "ED" remains acceptable; any other tag is reported as
  // unreadable.
  if ((*main)[0] != 'E' || (*main)[1] != 'D') return fail(std::string(kBadSignature));
  Signature signature;
  std::memcpy(signature.keyId.data(), main->data() + 2, 8);
  std::memcpy(signature.signature.data(), main->data() + 10, 64);
  // The comment is kept exactly as written after the prefix, with only the '\r' that splitLines
  // removed, because the global signature covers these bytes.
  signature.trustedComment = std::string(lines[2].substr(kTrustedPrefix.size()));
  std::memcpy(signature.globalSignature.data(), global->data(), 64);
  return signature;
}

Result<std::monostate, std::string> verifyHash(const PublicKey& key, const Signature& signature,
                                               const std::array<uint8_t, 64>& hash) {
  if (!sodiumReady()) return fail(std::string("libsodium indisponible"));
  // Compared before any signature check, so a package signed with another key gets its own
  // message.
  if (signature.keyId != key.keyId) return fail(std::string("Paquet signé par une autre clé"));
  // The signed message is the 64-byte hash itself, not the file contents, as the "ED" form
  // requires.
  if (crypto_sign_verify_detached(signature.signature.data(), hash.data(), hash.size(), key.key.data()) != 0) {
    return fail(std::string("Signature du paquet invalide"));
  }
  // The global message is the 64 signature bytes directly followed by the trusted comment's bytes,
  // with no separator.
  std::vector<uint8_t> global(signature.signature.begin(), signature.signature.end());
  global.insert(global.end(), signature.trustedComment.begin(), signature.trustedComment.end());
  if (crypto_sign_verify_detached(signature.globalSignature.data(), global.data(), global.size(), key.key.data()) != 0) {
    return fail(std::string("Commentaire de confiance de la signature altéré"));
  }
  return std::monostate{};
}

Result<std::array<uint8_t, 64>, std::string> hashFile(const std::filesystem::path& file) {
  if (!sodiumReady()) return fail(std::string("libsodium indisponible"));
  std::ifstream in(file, std::ios::binary);
  // ENOENT is reported when errno is zero after the failed open.
  if (!in) return fail(native::osErrorText(errno ? errno : ENOENT));
  crypto_generichash_state state;
  // No key and a 64-byte output, which is BLAKE2b-512, matching what an "ED" signature covers.
  crypto_generichash_init(&state, nullptr, 0, 64);
  std::vector<char> chunk(1 << 16);
  // A short last chunk sets failbit and ends the loop, but gcount still reports the bytes it read,
  // so they are hashed first.
  while (in) {
    in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
    const auto n = in.gcount();
    if (n > 0) crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(chunk.data()), static_cast<size_t>(n));
  }
  // Only badbit means a read error; eof and failbit are the normal end of the loop.
  if (in.bad()) return fail(native::osErrorText(EIO));
  std::array<uint8_t, 64> hash{};
  crypto_generichash_final(&state, hash.data(), hash.size());
  return hash;
}

Result<std::monostate, std::string> verifyFile(const PublicKey& key, std::string_view signatureText,
                                               const std::filesystem::path& file) {
  // Parsing comes before hashing, so a malformed signature fails without reading the file.
  auto signature = parseSignature(signatureText);
  if (!signature) return fail(signature.error());
  auto hash = hashFile(file);
  if (!hash) return fail(hash.error());
  return verifyHash(key, *signature, *hash);
}

}  // namespace pawnforge::desktop::minisign
