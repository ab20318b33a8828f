/*
 * Reads the update feed's JSON manifest into an UpdateManifest and compares dotted version
 * numbers. versionParts is the one version parser: compareVersions pads both sides to four
 * numbers, and parseManifest uses it to refuse a version that is not numbers. The entry for the
 * given platform must carry a URL and a base64 signature. The signature is decoded into the
 * .minisig text that is later verified.
 */
#include "updates/update_manifest.h"

#include <sodium.h>

#include <charconv>
#include <vector>

namespace pawnforge::desktop {
namespace {

constexpr size_t kMaxVersionParts = 4;

std::optional<std::vector<unsigned long>> versionParts(std::string_view text) {
  std::vector<unsigned long> parts;
  while (true) {
    unsigned long part = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), part);
    // Fails on an empty or non-numeric part, a number too large for unsigned long, or a fifth
    // part: "1.2.3.4.5" is refused when the fifth number is reached.
    if (error != std::errc() || end == text.data() || parts.size() == kMaxVersionParts) return std::nullopt;
    parts.push_back(part);
    text.remove_prefix(static_cast<size_t>(end - text.data()));
    if (text.empty()) return parts;
    // A trailing dot, as in "1.2.", drops the dot and then fails on the empty part at the next
    // from_chars; any separator other than '.' fails here.
    if (text.front() != '.') return std::nullopt;
    text.remove_prefix(1);
  }
}

std::optional<std::string> decodeBase64(const std::string& text) {
  // sodium_init returns 1 when already initialised, which passes this check, so repeated calls are
  // fine.
  if (sodium_init() < 0) return std::nullopt;
  std::string bytes(text.size(), '\0');
  size_t length = 0;
  // Spaces and line breaks are skipped, so a signature wrapped over several lines still decodes.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(), text.size(),
                        " \r\n", &length, nullptr, sodium_base64_VARIANT_ORIGINAL) != 0) {
    return std::nullopt;
  }
  bytes.resize(length);
  return bytes;
}

const nlohmann::json* textField(const nlohmann::json& object, const char* name) {
  auto it = object.find(name);
  // Only a non-empty string counts; a field that is empty or not a string is treated as absent.
  return it != object.end() && it->is_string() && !it->get_ref<const std::string&>().empty() ? &*it : nullptr;
}

}  // namespace

std::string_view updatePlatform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

std::optional<int> compareVersions(std::string_view a, std::string_view b) {
  auto left = versionParts(a);
  auto right = versionParts(b);
  if (!left || !right) return std::nullopt;
  // Zero padding makes "1.2" equal "1.2.0" and lets vector comparison go number by number:
  // "0.10.2" against "0.9" compares 10 with 9 and gives 1.
  left->resize(kMaxVersionParts, 0);
  right->resize(kMaxVersionParts, 0);
  if (*left == *right) return 0;
  return *left < *right ? -1 : 1;
}

Result<UpdateManifest, std::string> parseManifest(std::string_view text, std::string_view platform) {
  // With exceptions disabled, bad JSON yields a discarded value instead of throwing.
  nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (json.is_discarded() || !json.is_object()) return fail(std::string("Manifeste de mise à jour illisible"));
  const auto* version = textField(json, "version");
  if (!version || !versionParts(version->get_ref<const std::string&>())) {
    return fail(std::string("Manifeste de mise à jour sans version valide"));
  }
  UpdateManifest manifest;
  manifest.version = version->get<std::string>();
  if (const auto* notes = textField(json, "notes")) manifest.notes = notes->get<std::string>();
  if (const auto* date = textField(json, "pub_date")) manifest.date = date->get<std::string>();

  const auto platforms = json.find("platforms");
  const nlohmann::json* entry = nullptr;
  if (platforms != json.end() && platforms->is_object()) {
    if (auto it = platforms->find(std::string(platform)); it != platforms->end() && it->is_object()) entry = &*it;
  }
  // A missing platforms object and a missing platform entry give the same error.
  if (!entry) return fail("Aucun paquet de mise à jour pour " + std::string(platform));
  const auto* url = textField(*entry, "url");
  const auto* signature = textField(*entry, "signature");
  if (!url || !signature) return fail(std::string("Manifeste de mise à jour incomplet"));
  auto signatureText = decodeBase64(signature->get<std::string>());
  if (!signatureText) return fail(std::string("Signature du manifeste illisible"));
  manifest.url = url->get<std::string>();
  manifest.signature = std::move(*signatureText);
  // url and signature point into json, so it is moved only after every field has been read out of
  // it.
  manifest.raw = std::move(json);
  return manifest;
}

}  // namespace pawnforge::desktop
