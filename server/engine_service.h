// The engine side of the server: the Stockfish pool and the worker threads that drive it, so
// that searches never run on the threads serving connections. Jobs beyond the engines and a
// bounded queue are refused at once.
#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>
#include <string>

#include "chess/result.h"
#include "native/engine_pool.h"

namespace pawnforge::server {

class EngineService {
 public:
  // One worker thread per engine; `maxQueued` jobs may wait beyond those running.
  EngineService(native::EnginePoolOptions options, std::size_t maxQueued);
  ~EngineService();

  // Runs `job` on a worker; false (and nothing runs) when the queue is full.
  bool submit(std::function<void()> job);

  // One search, tried once more on a fresh engine when the engine failed (crashed, hung and
  // killed), so a lost engine does not fail the request that was on it.
  Result<native::Lines, std::string> analyze(const std::string& fen, int depth, int multipv);

  native::EnginePool& pool() { return pool_; }
  std::size_t engines() const { return pool_.size(); }
  // Jobs accepted and not yet started.
  std::size_t queued() const;

  // Stops taking jobs, lets the running ones finish and joins the workers.
  void stop();

 private:
  native::EnginePool pool_;
  boost::asio::thread_pool workers_;
  std::size_t maxQueued_;
  std::atomic<std::size_t> pending_{0};
  std::atomic<std::size_t> running_{0};
  std::atomic<bool> stopped_{false};
};

// Errors the engine pool reports for the request itself rather than for a failed engine.
bool isEngineFailure(const std::string& error);

}  // namespace pawnforge::server
