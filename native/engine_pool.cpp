#include "native/engine_pool.h"

#include <algorithm>

namespace pawnforge::native {

EnginePool::EnginePool(EnginePoolOptions options) : options_(std::move(options)) {
  slots_.resize(std::max<std::size_t>(1, options_.engines));
}

std::size_t EnginePool::waiting() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::size_t EnginePool::busy() const {
  std::lock_guard lock(mutex_);
  return static_cast<std::size_t>(std::count_if(slots_.begin(), slots_.end(), [](const Slot& s) { return s.busy; }));
}

std::vector<pid_t> EnginePool::enginePids() const {
  std::lock_guard lock(mutex_);
  std::vector<pid_t> pids;
  for (const Slot& slot : slots_)
    if (!slot.busy && slot.engine) pids.push_back(slot.engine->pid());
  return pids;
}

Result<Lines, std::string> EnginePool::analyze(std::string_view fen, std::uint32_t depth, std::uint32_t multipv) {
  // Refuse before waiting: a FEN the engine must not see never takes an engine.
  if (!isAcceptableFen(fen)) return fail(std::string(kInvalidFen));

  Slot* slot = nullptr;
  {
    std::unique_lock lock(mutex_);
    auto findIdle = [&] {
      for (auto& s : slots_)
        if (!s.busy) return &s;
      return static_cast<Slot*>(nullptr);
    };
    slot = findIdle();
    if (!slot) {
      if (options_.maxWaiting && waiting_ >= options_.maxWaiting) return fail(std::string(kQueueFull));
      ++waiting_;
      idle_.wait(lock, [&] { return (slot = findIdle()) != nullptr; });
      --waiting_;
    }
    slot->busy = true;
  }

  // The slot is ours alone until it is released below; the engine is used outside the lock.
  Result<Lines, std::string> result = fail(std::string());
  if (!slot->engine) {
    auto started = UciEngine::start(options_.enginePath, options_.replyTimeout, options_.threadsPerEngine);
    if (started) slot->engine.emplace(std::move(*started));
    else result = fail(started.error());
  }
  if (slot->engine) {
    result = slot->engine->analyze(fen, depth, multipv);
    if (!result) slot->engine.reset();
  }

  {
    std::lock_guard lock(mutex_);
    slot->busy = false;
  }
  idle_.notify_one();
  return result;
}

}  // namespace pawnforge::native
