// The shell's updater service behind the page's "plugin:updater|…" calls: the manifest check,
// the download with progress events, the verified install, and the handles the page holds on
// an offer and on downloaded bytes.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "chess/result.h"
#include "shared_state.h"
#include "updates/update_manifest.h"
#include "updates/user_install.h"

namespace pawnforge::desktop {

using ServiceOutcome = Result<nlohmann::json, std::string>;

struct UpdaterConfig {
  std::string endpoint;        // the manifest's address; HTTPS unless on the loopback
  std::string publicKey;       // base64 of the minisign public key file
  std::string currentVersion;  // the running build's
  std::optional<UserInstall> install;  // nothing: the package manager updates this copy
  uint64_t maxPackageBytes = 512ull << 20;
};

// Receives each progress event: {"event": "Started", "data": {"contentLength": N}},
// {"event": "Progress", "data": {"chunkLength": N}}, {"event": "Finished"}.
using UpdateEvents = std::function<void(const nlohmann::json& event)>;

class UpdaterService {
 public:
  explicit UpdaterService(UpdaterConfig config);

  // Null when the feed offers nothing newer (or this copy is not updated in-app); else the
  // offer {rid, available, currentVersion, version, date?, body?, rawJson}.
  ServiceOutcome check(std::chrono::milliseconds timeout);

  // Streams the offer's package to a file, reporting progress; answers the bytes' handle.
  ServiceOutcome download(uint32_t updateRid, const UpdateEvents& events);

  // Verifies the downloaded package's signature, keeps the engine from starting from then on
  // (stopping a running one), installs the version and makes it current. A failure leaves the
  // running version current and the engine usable again.
  ServiceOutcome install(uint32_t updateRid, uint32_t bytesRid, EngineState& engine);

  // Frees an offer or downloaded bytes (the file goes with them).
  ServiceOutcome close(uint32_t rid);

  // The program to restart into: the new current version after an install, else nothing.
  std::optional<std::filesystem::path> restartTarget() const;

 private:
  struct Offer {
    UpdateManifest manifest;
  };
  struct Bytes {
    std::filesystem::path file;
    std::string version;
  };
  using Resource = std::variant<Offer, Bytes>;

  std::optional<Resource> resource(uint32_t rid) const;
  uint32_t keep(Resource resource);
  std::filesystem::path downloadFolder() const;

  UpdaterConfig config_;
  mutable std::mutex mutex_;  // guards the members below, never held across network or disk work
  std::map<uint32_t, Resource> resources_;
  uint32_t nextRid_ = 1;
  std::optional<std::filesystem::path> restartTarget_;
  bool installing_ = false;
};

}  // namespace pawnforge::desktop
