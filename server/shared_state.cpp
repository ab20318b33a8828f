/*
 * Builds the server-wide state in one constructor, turning the parsed configuration into the
 * options of each shared service. The helpers only copy or derive fields, and fixed thread and
 * queue sizes cap the coach and Chess.com desks.
 */
#include "server/shared_state.h"

#include <algorithm>

#include "server/client_address.h"

namespace pawnforge::server {

namespace {

native::EnginePoolOptions poolOptions(const ServerConfig& config) {
  native::EnginePoolOptions options;
  options.enginePath = config.enginePath.string();
  options.engines = config.engines;
  // One search thread per engine, so the engine count alone sets how many threads searches can
  // occupy.
  options.threadsPerEngine = 1;
  options.replyTimeout = config.engineTimeout;
  return options;
}

EngineBudget engineBudget(const ServerConfig& config) {
  EngineBudget budget;
  budget.maxQueued = config.maxQueued;
  // A zero means half the engines, rounded down, but never less than one: 8 engines give 4, and 1
  // engine gives 1 rather than 0.
  budget.clientEngines = config.clientEngines ? config.clientEngines : std::max<std::size_t>(1, config.engines / 2);
  budget.clientWork = config.clientWork;
  return budget;
}

ChessComOptions chessComOptions(const ServerConfig& config) {
  ChessComOptions options;
  options.baseUrl = config.chesscomApi;
  options.userAgent = chessComUserAgent(config.chesscomContact);
  options.freshFor = config.chesscomFresh;
  return options;
}

// Chess.com requests wait on the network: a few threads, a short queue.
constexpr std::size_t kChessComThreads = 4;
constexpr std::size_t kChessComWaiting = 32;

// A model answers in seconds; a few at once, and a short queue, keep a busy coach from piling up.
constexpr std::size_t kCoachThreads = 2;
constexpr std::size_t kCoachWaiting = 16;
}  // namespace

// Members are initialised in declaration order, so `config` is moved in first and every later
// initialiser reads the member, not the moved-from parameter. CORS gets the bound port rather than
// config.port, which may be 0. An empty proxy stays empty instead of going through addressKey.
SharedState::SharedState(ServerConfig config_, std::filesystem::path canonicalWebRoot, unsigned short boundPort)
    : config(std::move(config_)),
      webRoot(std::move(canonicalWebRoot)),
      cors(config.host, boundPort),
      hosts(config.host, config.allowedHosts),
      limiter(config.rateLimitPerMinute),
      engines(poolOptions(config), engineBudget(config)),
      connections(config.maxConnections, config.clientConnections,
                  config.trustedProxy.empty() ? std::string() : addressKey(config.trustedProxy)),
      webFiles(webRoot),
      coach(config.coachModel, kCoachThreads, kCoachWaiting),
      chesscom(chessComOptions(config), ScanSettings{config.scanDepth, config.maxScans}, config.coachModel,
               kChessComThreads, kChessComWaiting) {}

}  // namespace pawnforge::server
