/*
 * Implements the updater the page drives through handle numbers. check fetches and parses the
 * manifest and, when it offers a newer version, keeps it as an Offer handle; download streams that
 * offer's package to a file kept as a Bytes handle. install verifies and installs the Bytes for an
 * Offer, then records the executable to restart into. Handles live in resources_ under mutex_,
 * which is held only for short lookups and updates, so network and disk work runs unlocked. close
 * frees a handle and deletes a downloaded file, and installing_ keeps two installs from
 * overlapping.
 */
#include "updates/updater_service.h"

#include <unistd.h>

#include <atomic>
#include <system_error>

#include "native/http_client.h"
#include "updates/minisign.h"

namespace pawnforge::desktop {
namespace fs = std::filesystem;
using nlohmann::json;

namespace {

constexpr std::chrono::milliseconds kDefaultCheckTimeout{30000};
constexpr std::chrono::milliseconds kConnectTimeout{10000};
// A package download may take long on a slow line; it only fails when the line goes quiet.
constexpr std::chrono::hours kDownloadTimeout{1};

std::string unknownResource(uint32_t rid) { return "Ressource inconnue : " + std::to_string(rid); }

}  // namespace

UpdaterService::UpdaterService(UpdaterConfig config) : config_(std::move(config)) {}

// Returns a copy, so the caller can keep using it after the lock is released even if close erases
// the entry meanwhile.
std::optional<UpdaterService::Resource> UpdaterService::resource(uint32_t rid) const {
  std::lock_guard lock(mutex_);
  auto it = resources_.find(rid);
  if (it == resources_.end()) return std::nullopt;
  return it->second;
}

uint32_t UpdaterService::keep(Resource resource) {
  std::lock_guard lock(mutex_);
  // Handle numbers start at 1 and only grow, so a closed handle's number is not handed out again.
  const uint32_t rid = nextRid_++;
  resources_.emplace(rid, std::move(resource));
  return rid;
}

// Only valid when config_.install holds a value; download checks that before calling it.
fs::path UpdaterService::downloadFolder() const { return config_.install->root / ".downloads"; }

ServiceOutcome UpdaterService::check(std::chrono::milliseconds timeout) {
  // A copy installed by the package manager is updated by it, never from here.
  if (!config_.install) return json(nullptr);
  if (config_.endpoint.empty()) return fail(std::string("Aucune adresse de mise à jour configurée"));
  // The key is parsed here only to fail early on a broken configuration; install parses it again.
  if (auto key = minisign::parsePublicKey(config_.publicKey); !key) return fail(key.error());

  native::HttpRequest request;
  request.url = config_.endpoint;
  request.headers = {{"Accept", "application/json"}};
  // A zero or negative timeout means the 30-second default.
  request.totalTimeout = timeout.count() > 0 ? timeout : kDefaultCheckTimeout;
  // The connect limit never exceeds the total: with a 5-second timeout both are 5 seconds.
  request.connectTimeout = std::min(request.totalTimeout, std::chrono::milliseconds(kConnectTimeout));
  request.requireHttps = true;
  // The manifest body is capped at 1 MiB.
  request.maxBodyBytes = 1u << 20;
  auto response = native::httpFetch(request);
  if (!response) return fail(response.error());
  if (response->status == 204 || response->status == 404) return json(nullptr);  // nothing published
  if (response->status != 200) return fail("Réponse HTTP " + std::to_string(response->status));

  auto manifest = parseManifest(response->body, updatePlatform());
  if (!manifest) return fail(manifest.error());
  // An unparseable running version also gives no order, which answers null just like an older
  // feed.
  const auto order = compareVersions(manifest->version, config_.currentVersion);
  if (!order || *order <= 0) return json(nullptr);
  // The package must come as safely as the manifest did.
  if (!manifest->url.starts_with("https://") && !native::isLoopbackUrl(manifest->url)) {
    // A loopback URL passes without HTTPS here.
    return fail("Adresse refusée, HTTPS obligatoire : " + manifest->url);
  }

  json offer = {{"available", true},
                {"currentVersion", config_.currentVersion},
                {"version", manifest->version},
                {"rawJson", manifest->raw}};
  if (manifest->date) offer["date"] = *manifest->date;
  if (!manifest->notes.empty()) offer["body"] = manifest->notes;
  // The manifest moves into the kept Offer only after the offer JSON has copied what it needs,
  // rawJson included.
  offer["rid"] = keep(Offer{std::move(*manifest)});
  return offer;
}

ServiceOutcome UpdaterService::download(uint32_t updateRid, const UpdateEvents& events) {
  const auto found = resource(updateRid);
  // A Bytes handle passed as an offer is refused the same way as an unknown number.
  if (!found || !std::holds_alternative<Offer>(*found)) return fail(unknownResource(updateRid));
  // manifest refers into the local copy found, not into resources_, so closing the offer during
  // the download does not affect it.
  const UpdateManifest& manifest = std::get<Offer>(*found).manifest;
  if (!config_.install) return fail(std::string("Mise à jour impossible pour cette installation"));

  std::error_code error;
  fs::create_directories(downloadFolder(), error);
  if (error) return fail(error.message());
  // The process id and a process-wide counter keep each download's file name distinct, so two
  // downloads of one version never share a file.
  static std::atomic<unsigned> counter{0};
  const fs::path file = downloadFolder() / ("pawnforge-" + manifest.version + "-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(counter++) + ".tar.gz");

  native::HttpRequest request;
  request.url = manifest.url;
  request.totalTimeout = kDownloadTimeout;
  request.connectTimeout = kConnectTimeout;
  request.requireHttps = true;
  request.maxBodyBytes = config_.maxPackageBytes;
  native::DownloadProgress progress;
  // The callbacks capture events by reference; they run only inside httpDownload below, while
  // events is alive.
  progress.started = [&](std::optional<uint64_t> length) {
    json data = json::object();
    if (length) data["contentLength"] = *length;
    events({{"event", "Started"}, {"data", data}});
  };
  progress.chunk = [&](uint64_t length) { events({{"event", "Progress"}, {"data", {{"chunkLength", length}}}}); };
  auto response = native::httpDownload(request, file, progress);
  if (!response) {
    // A failed download removes any partial file; a failure to remove it is not reported.
    fs::remove(file, error);
    return fail(response.error());
  }
  events({{"event", "Finished"}});
  // The Bytes keeps the version so install can match it with its offer.
  return json(keep(Bytes{file, manifest.version}));
}

ServiceOutcome UpdaterService::install(uint32_t updateRid, uint32_t bytesRid, EngineState& engine) {
  const auto offer = resource(updateRid);
  if (!offer || !std::holds_alternative<Offer>(*offer)) return fail(unknownResource(updateRid));
  const auto bytes = resource(bytesRid);
  if (!bytes || !std::holds_alternative<Bytes>(*bytes)) return fail(unknownResource(bytesRid));
  const UpdateManifest& manifest = std::get<Offer>(*offer).manifest;
  const Bytes& package = std::get<Bytes>(*bytes);
  // Bytes downloaded for a different version than the offer are refused before any verification.
  if (package.version != manifest.version) return fail(std::string("Paquet d'une autre version"));
  if (!config_.install) return fail(std::string("Mise à jour impossible pour cette installation"));
  {
    std::lock_guard lock(mutex_);
    // installing_ is tested and set under one lock, so only one install proceeds at a time.
    if (installing_) return fail(std::string("Installation déjà en cours"));
    installing_ = true;
  }
  // Its destructor clears installing_ on every return below, failures included.
  struct InstallingFlag {
    UpdaterService* service;
    ~InstallingFlag() {
      std::lock_guard lock(service->mutex_);
      service->installing_ = false;
    }
  } clearFlag{this};

  auto key = minisign::parsePublicKey(config_.publicKey);
  if (!key) return fail(key.error());
  // The signature is the one from the offer's manifest, checked against the downloaded file.
  if (auto verified = minisign::verifyFile(*key, manifest.signature, package.file); !verified) {
    return fail(verified.error());
  }

  // From here to the restart no engine may run from the files being replaced.
  {
    std::lock_guard lock(engine.mutex);
    engine.updating = true;
    // Resetting the pool stops a running engine, and updating keeps a new one from starting while
    // the files are replaced.
    engine.pool.reset();
  }
  auto installed = installVersion(*config_.install, package.file, manifest.version);
  if (!installed) {
    std::lock_guard lock(engine.mutex);
    // The running version is still current, so the engine may start again.
    engine.updating = false;
    return fail(installed.error());
  }
  std::error_code ignored;
  // Only the Bytes handle and its file go; the Offer handle stays until the page closes it.
  fs::remove(package.file, ignored);
  std::lock_guard lock(mutex_);
  resources_.erase(bytesRid);
  // Goes through the current link, so the restart lands on the version just made current.
  restartTarget_ = currentExecutable(*config_.install);
  return json(nullptr);
}

ServiceOutcome UpdaterService::close(uint32_t rid) {
  std::optional<Resource> removed;
  {
    std::lock_guard lock(mutex_);
    auto it = resources_.find(rid);
    if (it == resources_.end()) return fail(unknownResource(rid));
    // The entry is moved out under the lock and its file deleted afterwards, keeping disk work
    // outside mutex_.
    removed = std::move(it->second);
    resources_.erase(it);
  }
  if (const auto* bytes = std::get_if<Bytes>(&*removed)) {
    std::error_code ignored;
    fs::remove(bytes->file, ignored);
  }
  return json(nullptr);
}

std::optional<fs::path> UpdaterService::restartTarget() const {
  std::lock_guard lock(mutex_);
  return restartTarget_;
}

}  // namespace pawnforge::desktop
