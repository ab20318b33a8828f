// Where the server's coach questions run: a few threads of their own (a model may take many
// seconds, and neither the connections nor the engines should wait on it), with a bound on the
// questions waiting.
#pragma once

#include <atomic>
#include <boost/asio/thread_pool.hpp>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "server/coach/coach_service.h"

namespace pawnforge::server {

class CoachDesk {
 public:
  CoachDesk(std::optional<ModelConfig> model, std::size_t threads, std::size_t maxWaiting);
  ~CoachDesk();

  // Answers `body` on a coach thread through `reply`; false (nothing runs) when too many wait.
  bool ask(std::string body, std::function<void(CoachReply)> reply);

  const std::optional<ModelConfig>& model() const { return model_; }

 private:
  std::optional<ModelConfig> model_;
  boost::asio::thread_pool workers_;
  std::size_t maxWaiting_;
  std::atomic<std::size_t> pending_{0};
};

}  // namespace pawnforge::server
