#include "server/engine_service.h"

#include <boost/asio/post.hpp>

namespace pawnforge::server {

EngineService::EngineService(native::EnginePoolOptions options, std::size_t maxQueued)
    : pool_(options), workers_(std::max<std::size_t>(1, options.engines)), maxQueued_(maxQueued) {}

EngineService::~EngineService() { stop(); }

bool EngineService::submit(std::function<void()> job) {
  if (stopped_) return false;
  // Admission is one atomic step, so concurrent submitters never overshoot the bound.
  std::size_t current = pending_.load();
  do {
    if (current >= pool_.size() + maxQueued_) return false;
  } while (!pending_.compare_exchange_weak(current, current + 1));

  boost::asio::post(workers_, [this, job = std::move(job)] {
    ++running_;
    job();
    --running_;
    --pending_;
  });
  return true;
}

std::size_t EngineService::queued() const {
  const std::size_t pending = pending_.load();
  const std::size_t running = running_.load();
  return pending > running ? pending - running : 0;
}

Result<native::Lines, std::string> EngineService::analyze(const std::string& fen, int depth, int multipv) {
  auto ask = [&] {
    return pool_.analyze(fen, static_cast<std::uint32_t>(std::max(depth, 0)), static_cast<std::uint32_t>(std::max(multipv, 0)));
  };
  auto lines = ask();
  if (!lines && isEngineFailure(lines.error())) lines = ask();
  return lines;
}

void EngineService::stop() {
  if (stopped_.exchange(true)) return;
  workers_.stop();
  workers_.join();
}

bool isEngineFailure(const std::string& error) {
  return error != native::kQueueFull && error != native::kInvalidFen;
}

}  // namespace pawnforge::server
