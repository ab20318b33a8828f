/*
 * Returns one static identity built from compile-time definitions supplied by the build.
 */
#include "build_identity.h"

namespace pawnforge::desktop {

const BuildIdentity& buildIdentity() {
  static const BuildIdentity identity{PAWNFORGE_VERSION, PAWNFORGE_UPDATE_ENDPOINT, PAWNFORGE_UPDATE_PUBKEY};
  return identity;
}

}  // namespace pawnforge::desktop
