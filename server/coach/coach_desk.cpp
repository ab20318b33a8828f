/*
 * Runs coach questions on a private thread pool, counting in pending_ the questions queued or
 * running and refusing new ones at the bound.
 */
#include "server/coach/coach_desk.h"

#include <boost/asio/post.hpp>

namespace pawnforge::server {

CoachDesk::CoachDesk(std::optional<ModelConfig> model, std::size_t threads, std::size_t maxWaiting)
    : model_(std::move(model)), workers_(threads), maxWaiting_(maxWaiting) {}

CoachDesk::~CoachDesk() { workers_.join(); }

bool CoachDesk::ask(std::string body, std::function<void(CoachReply)> reply) {
  // fetch_add reserves a place before checking and gives it back on refusal, so two concurrent
  // callers cannot both take the last place.
  if (pending_.fetch_add(1) >= maxWaiting_) {
    pending_.fetch_sub(1);
    return false;
  }
  boost::asio::post(workers_, [this, body = std::move(body), reply = std::move(reply)] {
    CoachReply answer = explainPosition(model_, body);
    // The count drops before reply runs, so a slow reply does not hold a place.
    pending_.fetch_sub(1);
    reply(std::move(answer));
  });
  return true;
}

}  // namespace pawnforge::server
