// The rooms' clock: milliseconds on a steady clock that continues from where the previous run
// of the server stopped, so clocks kept in the store charge nobody for the time it was away.
#pragma once

#include <chrono>

#include "match/match_clock.h"

namespace pawnforge::server::rooms {

class ServerClock {
 public:
  // `resumeAt`: the last moment the previous run recorded (0 for a first run).
  explicit ServerClock(match::Millis resumeAt = 0) : origin_(resumeAt), start_(std::chrono::steady_clock::now()) {}

  match::Millis now() const {
    return origin_ + std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  match::Millis origin_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace pawnforge::server::rooms
