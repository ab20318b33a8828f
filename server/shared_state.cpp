#include "server/shared_state.h"

namespace pawnforge::server {

namespace {

native::EnginePoolOptions poolOptions(const ServerConfig& config) {
  native::EnginePoolOptions options;
  options.enginePath = config.enginePath.string();
  options.engines = config.engines;
  options.threadsPerEngine = 1;
  options.replyTimeout = config.engineTimeout;
  return options;
}

}  // namespace

SharedState::SharedState(ServerConfig config_, std::filesystem::path canonicalWebRoot, unsigned short boundPort)
    : config(std::move(config_)),
      webRoot(std::move(canonicalWebRoot)),
      cors(config.host, boundPort),
      limiter(config.rateLimitPerMinute),
      engines(poolOptions(config), config.maxQueued) {}

}  // namespace pawnforge::server
