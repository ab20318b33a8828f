// The two pieces of state every command handler can reach. Each is a mutual-exclusion lock that
// becomes poisoned when a handler leaves it by an exception: whatever it guarded may be half
// changed, so later users are refused instead of trusting it.
#pragma once

#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

#include "engine.h"

namespace pawnforge::desktop {

inline constexpr std::string_view kPoisonedLock = "poisoned lock: another task failed inside";
inline constexpr std::string_view kEngineUpdating =
    "Mise à jour en cours : le moteur local revient au redémarrage de Pawnforge";

// Holds the shared engine driver (one process, started by the first request and replaced after
// a failure); engine requests run one at a time while holding `mutex`.
struct EngineState {
  std::mutex mutex;
  std::optional<native::EnginePool> pool;
  bool poisoned = false;
  bool updating = false;  // an update replaces the engine's files: none may start until the restart

  // The running engine's process, if any.
  std::optional<pid_t> enginePid() const {
    if (!pool) return std::nullopt;
    const auto pids = pool->enginePids();
    return pids.empty() ? std::nullopt : std::optional<pid_t>(pids.front());
  }
};

// Holding `mutex` is the right to write the store.
struct StoreLock {
  std::mutex mutex;
  bool poisoned = false;
};

// Declare after taking the lock: sets `flag` if the scope unwinds by an exception, before the
// lock is released.
class PoisonOnUnwind {
 public:
  explicit PoisonOnUnwind(bool& flag) : flag_(flag), exceptionsAtEntry_(std::uncaught_exceptions()) {}
  ~PoisonOnUnwind() {
    if (std::uncaught_exceptions() > exceptionsAtEntry_) flag_ = true;
  }
  PoisonOnUnwind(const PoisonOnUnwind&) = delete;
  PoisonOnUnwind& operator=(const PoisonOnUnwind&) = delete;

 private:
  bool& flag_;
  int exceptionsAtEntry_;
};

}  // namespace pawnforge::desktop
