#include "server/engine_service.h"

#include <algorithm>
#include <cmath>

namespace pawnforge::server {

namespace {
// A rough time per work unit on one engine thread, for Retry-After estimates.
constexpr double kSecondsPerUnit = 0.01;
constexpr std::chrono::seconds kLongestRetry{30};
}  // namespace

unsigned searchCost(int depth, int multipv) {
  const double units = std::max(1, multipv) * std::pow(2.0, (std::max(depth, 8) - 8) / 2.0);
  return static_cast<unsigned>(std::ceil(units));
}

EngineService::EngineService(native::EnginePoolOptions options, EngineBudget budget)
    : pool_(options), budget_(budget) {
  budget_.clientEngines = std::clamp<std::size_t>(budget_.clientEngines, 1, pool_.size());
  // One worker per engine: every job holds at least one engine while it runs.
  for (std::size_t i = 0; i < pool_.size(); ++i) workers_.emplace_back([this] { work(); });
}

EngineService::~EngineService() { stop(); }

std::chrono::seconds EngineService::retryAfter(unsigned outstandingWork) const {
  const double seconds = outstandingWork * kSecondsPerUnit / static_cast<double>(budget_.clientEngines);
  return std::clamp(std::chrono::seconds(static_cast<long>(std::ceil(seconds))), std::chrono::seconds(1), kLongestRetry);
}

AdmissionResult EngineService::submit(EngineJob job) {
  std::unique_lock lock(mutex_);
  if (!accepting_) return {Admission::Stopping, std::chrono::seconds(5)};
  job.engines = std::clamp<std::size_t>(job.engines, 1, budget_.clientEngines);
  Client& client = clients_[job.client];
  // A client's own backlog is its own business: it is told to come back when its work is done.
  if (client.work > 0 && client.work + job.cost > budget_.clientWork) {
    const unsigned outstanding = client.work;
    return {Admission::ClientBusy, retryAfter(outstanding)};
  }
  // The bound is on jobs that wait: one that can start at once never counts against it.
  const bool startsNow = turns_.empty() && busyEngines_ + job.engines <= pool_.size() &&
                         client.engines + job.engines <= budget_.clientEngines;
  if (waitingJobs_ >= budget_.maxQueued && !startsNow) {
    forgetIfIdle(job.client);
    return {Admission::QueueFull, retryAfter(static_cast<unsigned>(waitingJobs_) * searchCost(13, 3))};
  }
  client.work += job.cost;
  if (client.waiting.empty()) turns_.push_back(job.client);
  client.waiting.push_back(std::move(job));
  ++waitingJobs_;
  lock.unlock();
  changed_.notify_all();
  return {};
}

bool EngineService::takeNext(EngineJob& job) {
  for (auto turn = turns_.begin(); turn != turns_.end(); ++turn) {
    Client& client = clients_[*turn];
    EngineJob& next = client.waiting.front();
    if (busyEngines_ + next.engines > pool_.size()) continue;
    if (client.engines + next.engines > budget_.clientEngines) continue;
    job = std::move(next);
    client.waiting.pop_front();
    --waitingJobs_;
    client.engines += job.engines;
    busyEngines_ += job.engines;
    // The client goes to the back of the line for its next job.
    const std::string name = *turn;
    turns_.erase(turn);
    if (!client.waiting.empty()) turns_.push_back(name);
    return true;
  }
  return false;
}

void EngineService::forgetIfIdle(const std::string& name) {
  auto it = clients_.find(name);
  if (it != clients_.end() && it->second.work == 0 && it->second.waiting.empty() && it->second.engines == 0)
    clients_.erase(it);
}

void EngineService::work() {
  for (;;) {
    EngineJob job;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [&] { return stopped_ || takeNext(job); });
      if (!job.run) return;  // stopped with nothing taken
    }
    // A client that left while waiting costs no search.
    const bool gone = job.clientGone && job.clientGone();
    if (!gone) {
      auto cancelled = [this, &job] { return cancelling_.load() || (job.clientGone && job.clientGone()); };
      try {
        job.run(cancelled);
      } catch (...) {
        // The job answers its own failures; nothing may take a worker down.
      }
    } else if (job.dropped) {
      // Still answered: whoever waits on the job (a scan's place, say) learns it will not run.
      job.dropped();
    }
    {
      std::lock_guard lock(mutex_);
      Client& client = clients_[job.client];
      client.engines -= job.engines;
      busyEngines_ -= job.engines;
      client.work -= std::min(client.work, job.cost);
      forgetIfIdle(job.client);
    }
    changed_.notify_all();
  }
}

std::size_t EngineService::queued() const {
  std::lock_guard lock(mutex_);
  return waitingJobs_;
}

Result<native::Lines, std::string> EngineService::analyze(const std::string& fen, int depth, int multipv,
                                                          const native::CancelCheck& cancelled) {
  auto ask = [&] {
    return pool_.analyze(fen, static_cast<std::uint32_t>(std::max(depth, 0)),
                         static_cast<std::uint32_t>(std::max(multipv, 0)), cancelled);
  };
  auto lines = ask();
  if (!lines && isEngineFailure(lines.error())) lines = ask();
  return lines;
}

void EngineService::refuseNewJobs() {
  std::lock_guard lock(mutex_);
  accepting_ = false;
}

void EngineService::cancelAll() {
  std::vector<EngineJob> dropped;
  {
    std::lock_guard lock(mutex_);
    accepting_ = false;
    cancelling_ = true;
    for (auto& [name, client] : clients_) {
      for (auto& job : client.waiting) {
        client.work -= std::min(client.work, job.cost);
        dropped.push_back(std::move(job));
      }
      client.waiting.clear();
    }
    turns_.clear();
    waitingJobs_ = 0;
  }
  for (auto& job : dropped)
    if (job.dropped) job.dropped();
}

void EngineService::stop() {
  {
    std::lock_guard lock(mutex_);
    if (stopped_) return;
  }
  cancelAll();
  {
    std::lock_guard lock(mutex_);
    stopped_ = true;
  }
  changed_.notify_all();
  for (auto& worker : workers_)
    if (worker.joinable()) worker.join();
}

bool isEngineFailure(const std::string& error) {
  return error != native::kQueueFull && error != native::kInvalidFen && error != native::kSearchCancelled &&
         error != native::kEngineRefusedFen;
}

}  // namespace pawnforge::server
