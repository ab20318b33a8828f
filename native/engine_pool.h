// A fixed set of Stockfish processes shared by concurrent requests (the command line's batch
// review, the server). Each request borrows one idle engine for one search; a failed engine is
// dropped and a fresh one is started for the next request that needs it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "chess/result.h"
#include "native/uci_engine.h"

namespace pawnforge::native {

inline constexpr std::string_view kQueueFull = "Trop de demandes d'analyse en attente, réessaie dans un instant.";
// A position that made the engine crash twice is refused from then on instead of being retried.
inline constexpr std::string_view kEngineRefusedFen = "Position refusée : le moteur s'arrête en l'analysant.";

struct EnginePoolOptions {
  std::string enginePath;
  std::size_t engines = 1;
  int threadsPerEngine = 1;
  std::chrono::milliseconds replyTimeout = kDefaultReplyTimeout;
  // Requests allowed to wait for an engine; one more is refused with kQueueFull. 0 = no bound.
  std::size_t maxWaiting = 0;
};

class EnginePool {
 public:
  explicit EnginePool(EnginePoolOptions options);
  EnginePool(const EnginePool&) = delete;
  EnginePool& operator=(const EnginePool&) = delete;

  // One search on an idle engine (waiting for one if needed), with the usual clamps and checks;
  // `cancelled` as in UciEngine::analyze.
  Result<Lines, std::string> analyze(std::string_view fen, std::uint32_t depth, std::uint32_t multipv,
                                     const CancelCheck& cancelled = {});

  std::size_t size() const { return slots_.size(); }
  const std::string& enginePath() const { return options_.enginePath; }
  // The processes of the engines started and idle now (a busy engine is its borrower's alone).
  std::vector<pid_t> enginePids() const;
  std::size_t waiting() const;
  std::size_t busy() const;

 private:
  struct Slot {
    std::optional<UciEngine> engine;
    bool busy = false;
  };

  EnginePoolOptions options_;
  mutable std::mutex mutex_;
  std::condition_variable idle_;
  std::vector<Slot> slots_;
  std::size_t waiting_ = 0;
  // Engine crashes per position (the core's FEN without its move counters).
  std::unordered_map<std::string, int> crashes_;
};

}  // namespace pawnforge::native
