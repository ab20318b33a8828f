#include "native/engine_pool.h"

#include <algorithm>

namespace pawnforge::native {

namespace {

constexpr int kCrashesBeforeRefusal = 2;
// Positions remembered for their crashes; a flood of distinct ones starts the memory over.
constexpr std::size_t kCrashMemory = 1024;

// The position part of a "position fen …" line: the move counters do not change the search.
std::string positionKey(const std::string& command) {
  std::string key = command;
  for (int field = 0; field < 2; ++field) key.erase(key.find_last_of(' '));
  return key;
}

}  // namespace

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

Result<Lines, std::string> EnginePool::analyze(std::string_view fen, std::uint32_t depth, std::uint32_t multipv,
                                               const CancelCheck& cancelled) {
  // Refuse before waiting: a FEN the engine must not see never takes an engine.
  auto command = positionCommand(fen);
  if (!command) return fail(command.error());
  const std::string position = positionKey(*command);
  {
    std::lock_guard lock(mutex_);
    if (auto crashed = crashes_.find(position); crashed != crashes_.end() && crashed->second >= kCrashesBeforeRefusal)
      return fail(std::string(kEngineRefusedFen));
  }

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
  bool crashed = false;
  if (slot->engine) {
    result = slot->engine->analyze(fen, depth, multipv, cancelled);
    crashed = !result && result.error() == kEngineEnded;
    // A cancelled search leaves its engine ready; any other failure leaves it unknown.
    if (!result && result.error() != kSearchCancelled) slot->engine.reset();
  }

  {
    std::lock_guard lock(mutex_);
    slot->busy = false;
    if (crashed) {
      if (crashes_.size() >= kCrashMemory) crashes_.clear();
      if (++crashes_[position] >= kCrashesBeforeRefusal) result = fail(std::string(kEngineRefusedFen));
    }
  }
  idle_.notify_one();
  return result;
}

}  // namespace pawnforge::native
