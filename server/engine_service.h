// The engine side of the server: the Stockfish pool and the worker threads that drive it, so
// that searches never run on the threads serving connections. Work is budgeted per client (its
// address): a cap on the engines one client holds at once and on the work it has waiting, and
// waiting jobs are started round robin between clients, so a greedy client only spends its own
// share. Jobs beyond a bounded queue are refused at once.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::server {

struct EngineBudget {
  // Jobs allowed to wait for an engine beyond those running, all clients together.
  std::size_t maxQueued = 16;
  // Engines one client may hold at once.
  std::size_t clientEngines = 1;
  // Work units (see searchCost) one client may have waiting or running; a single job larger
  // than this still runs when the client has nothing else outstanding.
  unsigned clientWork = 1024;
};

// Work charged for one search: one unit for a one-line search at depth 8 (a review step),
// doubling every two plies of depth, times the number of lines.
unsigned searchCost(int depth, int multipv);

struct EngineJob {
  std::string client;
  unsigned cost = 1;
  // Engines the job uses at once (a review analyses several positions side by side).
  std::size_t engines = 1;
  // True once the client that asked has gone: the job is dropped before it starts, its
  // searches are stopped if it runs.
  std::function<bool()> clientGone;
  // The work; `cancelled` turns true when the client has gone or the server stops.
  std::function<void(const native::CancelCheck& cancelled)> run;
  // Answers a job that will never run (the server stops, or its client left before it started).
  std::function<void()> dropped;
};

enum class Admission { Accepted, QueueFull, ClientBusy, Stopping };

struct AdmissionResult {
  Admission admission = Admission::Accepted;
  // For a refusal: when the client may try again.
  std::chrono::seconds retryAfter{1};
};

class EngineService {
 public:
  EngineService(native::EnginePoolOptions options, EngineBudget budget);
  ~EngineService();
  EngineService(const EngineService&) = delete;
  EngineService& operator=(const EngineService&) = delete;

  // Queues `job`, or refuses it at once (nothing runs).
  AdmissionResult submit(EngineJob job);

  // One search, tried once more on a fresh engine when the engine failed (crashed, hung and
  // killed), so a lost engine does not fail the request that was on it.
  Result<native::Lines, std::string> analyze(const std::string& fen, int depth, int multipv,
                                             const native::CancelCheck& cancelled = {});

  native::EnginePool& pool() { return pool_; }
  std::size_t engines() const { return pool_.size(); }
  const EngineBudget& budget() const { return budget_; }
  // Jobs accepted and not yet started.
  std::size_t queued() const;

  // From now on no job is accepted; those accepted still run.
  void refuseNewJobs();
  // Drops every waiting job (answered through `dropped`) and stops the running searches.
  void cancelAll();
  // Stops taking jobs, cancels what is left and joins the workers.
  void stop();

 private:
  struct Client {
    std::deque<EngineJob> waiting;
    std::size_t engines = 0;  // engines held by its running jobs
    unsigned work = 0;        // units waiting or running
  };

  void work();
  // The next job to start under the lock, round robin between clients; false when none may.
  bool takeNext(EngineJob& job);
  void forgetIfIdle(const std::string& client);
  std::chrono::seconds retryAfter(unsigned outstandingWork) const;

  native::EnginePool pool_;
  EngineBudget budget_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::unordered_map<std::string, Client> clients_;
  // Clients with waiting jobs, in the order they get their next turn.
  std::deque<std::string> turns_;
  std::size_t waitingJobs_ = 0;
  std::size_t busyEngines_ = 0;
  bool accepting_ = true;
  std::atomic<bool> cancelling_{false};
  bool stopped_ = false;
  std::vector<std::thread> workers_;
};

// Errors the engine pool reports for the request itself rather than for a failed engine.
bool isEngineFailure(const std::string& error);

}  // namespace pawnforge::server
