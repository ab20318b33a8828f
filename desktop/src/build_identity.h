// What a build of the executable is: its version and where and how it takes its updates. Each
// executable links one definition (`pawnforge_build_identity` in CMakeLists.txt), so test builds
// can carry another version, a loopback feed and a test key without a switch in the product.
#pragma once

#include <string_view>

namespace pawnforge::desktop {

struct BuildIdentity {
  std::string_view version;          // "0.5.1"
  std::string_view updateEndpoint;   // the manifest's address, ".../updates/latest.json"
  std::string_view updatePublicKey;  // base64 of the minisign public key file; empty: no updates
};

const BuildIdentity& buildIdentity();

}  // namespace pawnforge::desktop
