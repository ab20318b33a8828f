/*
 * Carries channel frames from any thread to the page. PageChannel numbers each frame under its
 * mutex and hands it to the function built by postToPage. That function turns the frame into a
 * script call and schedules it on the default main context, where it runs in the attached view, or
 * is dropped if no view is attached yet.
 */
#include "page_channels.h"

#include <charconv>
#include <string>
#include <string_view>

namespace pawnforge::desktop {
namespace {

WebKitWebView* channelView = nullptr;  // main thread only

gboolean evaluateOnPage(gpointer data) {
  auto* script = static_cast<std::string*>(data);
  if (channelView) {
    webkit_web_view_evaluate_javascript(channelView, script->c_str(), static_cast<gssize>(script->size()), nullptr,
                                        nullptr, nullptr, nullptr, nullptr);
  }
  // The callback owns the string that postToPage allocated and frees it whether or not a view ran
  // it.
  delete script;
  return G_SOURCE_REMOVE;
}

}  // namespace

void PageChannel::send(const nlohmann::json& message) {
  std::lock_guard lock(mutex_);
  if (ended_) return;
  post_({{"index", next_++}, {"message", message}});
}

void PageChannel::end() {
  std::lock_guard lock(mutex_);
  // A second end() or a later send() posts nothing, so the page sees one end frame, carrying the
  // last index.
  if (ended_) return;
  ended_ = true;
  post_({{"index", next_++}, {"end", true}});
}

std::optional<uint32_t> channelId(const nlohmann::json& argument) {
  constexpr std::string_view kPrefix = "__CHANNEL__:";
  if (!argument.is_string()) return std::nullopt;
  const std::string& text = argument.get_ref<const std::string&>();
  if (!text.starts_with(kPrefix)) return std::nullopt;
  uint32_t id = 0;
  const char* begin = text.data() + kPrefix.size();
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(begin, end, id);
  // Rejects an empty id, trailing characters and values beyond uint32_t. For example,
  // "__CHANNEL__:42" gives 42, while "__CHANNEL__:42x" and "__CHANNEL__:" give nothing.
  if (error != std::errc() || stop != end || begin == end) return std::nullopt;
  return id;
}

void attachChannelView(WebKitWebView* view) { channelView = view; }

PageChannel::Post postToPage(uint32_t id) {
  return [id](const nlohmann::json& frame) {
    const std::string json = frame.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    auto* script = new std::string("window.__PAWNFORGE_CHANNELS__ && window.__PAWNFORGE_CHANNELS__.deliver(" +
                                   std::to_string(id) + ", " + json + ");");
    g_main_context_invoke(nullptr, evaluateOnPage, script);
  };
}

}  // namespace pawnforge::desktop
