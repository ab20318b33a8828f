// Streams of messages from the shell to the page's EventChannel objects. A channel travels as a
// command argument "__CHANNEL__:{id}"; the shell answers with numbered frames {index, message}
// and a last {index, end: true}, handed to window.__PAWNFORGE_CHANNELS__.deliver(id, frame).
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>
#include <webkit2/webkit2.h>

namespace pawnforge::desktop {

class PageChannel {
 public:
  using Post = std::function<void(const nlohmann::json& frame)>;
  explicit PageChannel(Post post) : post_(std::move(post)) {}

  // Any thread; frames are numbered in the order of these calls.
  void send(const nlohmann::json& message);
  void end();

 private:
  Post post_;
  std::mutex mutex_;
  uint64_t next_ = 0;
  bool ended_ = false;
};

// The id named by a channel argument, nothing when the value is not one.
std::optional<uint32_t> channelId(const nlohmann::json& argument);

// The view whose page receives channel frames; main thread, once the view exists.
void attachChannelView(WebKitWebView* view);

// Hands frames for channel `id` to the attached page through the main loop.
PageChannel::Post postToPage(uint32_t id);

}  // namespace pawnforge::desktop
