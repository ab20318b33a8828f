// The update feed's manifest `latest.json` and the comparison of version numbers.
//
//   {"version": "0.6.0", "notes": "…", "pub_date": "2026-12-01T10:00:00Z",
//    "platforms": {"linux-x86_64": {"url": "https://…/pawnforge-0.6.0-linux-x86_64.tar.gz",
//                                   "signature": "<base64 of the .minisig file>"}}}
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "chess/result.h"

namespace pawnforge::desktop {

// The platform entry this build reads, e.g. "linux-x86_64".
std::string_view updatePlatform();

struct UpdateManifest {
  std::string version;
  std::string notes;                // empty when absent
  std::optional<std::string> date;  // publication date as written
  std::string url;                  // the package for this platform
  std::string signature;            // the .minisig text
  nlohmann::json raw;               // the manifest as received
};

// Reads the manifest; fails with a French text when it is not JSON, lacks a field, carries a
// version that is not numbers, or has no package for `platform`.
Result<UpdateManifest, std::string> parseManifest(std::string_view text, std::string_view platform);

// Dotted numbers ("0.10.2"), each compared as a number, missing parts counting as 0. Nothing when
// either text is not such a version.
std::optional<int> compareVersions(std::string_view a, std::string_view b);

}  // namespace pawnforge::desktop
