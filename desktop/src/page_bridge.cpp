#include "page_bridge.h"

#include <memory>
#include <string>

#include "build_identity.h"
#include "dispatcher.h"

namespace pawnforge::desktop {
namespace {

// invoke(command, args = {}, options) returns a Promise that resolves with the command's JSON
// result, or rejects with an Error whose .message is exactly the command's error text (or the
// shell's own text for an unknown command or a bad argument). `options` is accepted for
// compatibility with callers that pass one and has no effect in this shell. `version` is the
// running build's, which may be newer than the page's own after an update.
constexpr const char* kMarkerScript = R"js(
(() => {
  const channel = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.pawnforge;
  if (!channel || Object.prototype.hasOwnProperty.call(window, '__PAWNFORGE__')) return;
  const post = channel.postMessage.bind(channel);
  const asError = (reason) =>
    new Error(typeof reason === 'string' ? reason : reason && reason.message !== undefined ? reason.message : String(reason));
  function invoke(command, args = {}, options) {
    void options;
    let message;
    try {
      message = JSON.stringify({ command: String(command), args: args === undefined || args === null ? {} : args });
    } catch (reason) {
      return Promise.reject(asError(reason));
    }
    return post(message).then((reply) => JSON.parse(reply), (reason) => { throw asError(reason); });
  }
  Object.defineProperty(window, '__PAWNFORGE__', {
    value: Object.freeze({ invoke, version: @VERSION@ }), enumerable: false, configurable: false, writable: false,
  });
})();
)js";

struct PendingCall {
  WebKitScriptMessageReply* reply;
  JSCContext* context;
  CommandTask task;
  std::unique_ptr<CommandOutcome> outcome;
};

void releaseCall(PendingCall* call) {
  webkit_script_message_reply_unref(call->reply);
  g_object_unref(call->context);
  delete call;
}

// Main loop: hands the outcome to the page.
gboolean deliverOutcome(gpointer data) {
  auto* call = static_cast<PendingCall*>(data);
  const CommandOutcome& outcome = *call->outcome;
  if (outcome.ok()) {
    // Invalid UTF-8 cannot reach JSON text; the handlers check it, this only keeps dump() safe.
    const std::string json = outcome.value().dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    JSCValue* value = jsc_value_new_string(call->context, json.c_str());
    webkit_script_message_reply_return_value(call->reply, value);
    g_object_unref(value);
  } else {
    webkit_script_message_reply_return_error_message(call->reply, outcome.error().c_str());
  }
  releaseCall(call);
  return G_SOURCE_REMOVE;
}

// Worker thread: runs the handler, then queues the answer on the main loop.
void runOnWorker(gpointer data, gpointer) {
  auto* call = static_cast<PendingCall*>(data);
  call->outcome = std::make_unique<CommandOutcome>(runCommandTask(call->task));
  g_main_context_invoke(nullptr, deliverOutcome, call);
}

// Engine requests wait on one lock for up to a whole search each; they get their own workers so
// a queue of analyses never holds up the store and backup commands.
// Updater calls (a download may take minutes) have theirs too.
struct Bridge {
  Shell* shell;
  Services* services;
  GThreadPool* engineWorkers;
  GThreadPool* fileWorkers;
  GThreadPool* serviceWorkers;
};

std::shared_ptr<PageChannel> openPageChannel(const nlohmann::json& argument) {
  const auto id = channelId(argument);
  return id ? std::make_shared<PageChannel>(postToPage(*id)) : nullptr;
}

gboolean onMessage(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply, gpointer data) {
  auto* bridge = static_cast<Bridge*>(data);
  nlohmann::json call = nullptr;
  if (jsc_value_is_string(message)) {
    gchar* text = jsc_value_to_string(message);
    call = nlohmann::json::parse(text, nullptr, false);
    g_free(text);
  }
  if (!call.is_object() || !call.contains("command") || !call["command"].is_string()) {
    webkit_script_message_reply_return_error_message(reply, "invalid message");
    return TRUE;
  }
  const std::string name = call["command"].get<std::string>();
  const nlohmann::json args = call.contains("args") ? call["args"] : nlohmann::json::object();
  const bool service = isServiceCall(name);
  auto task = service ? prepareServiceCall(*bridge->shell, *bridge->services, name, args, openPageChannel)
                      : prepareCommand(*bridge->shell, name, args);
  if (!task) {
    webkit_script_message_reply_return_error_message(reply, task.error().c_str());
    return TRUE;
  }
  auto* pending = new PendingCall{webkit_script_message_reply_ref(reply),
                                  JSC_CONTEXT(g_object_ref(jsc_value_get_context(message))), std::move(*task), nullptr};
  GThreadPool* workers = service                        ? bridge->serviceWorkers
                         : name.starts_with("engine_") ? bridge->engineWorkers
                                                       : bridge->fileWorkers;
  g_thread_pool_push(workers, pending, nullptr);
  return TRUE;
}

}  // namespace

void installPageBridge(WebKitUserContentManager* manager, Shell& shell, Services& services) {
  // The bridge and its workers live as long as the process, like the shell they serve.
  auto* bridge = new Bridge{&shell, &services, g_thread_pool_new(runOnWorker, nullptr, 8, FALSE, nullptr),
                            g_thread_pool_new(runOnWorker, nullptr, 4, FALSE, nullptr),
                            g_thread_pool_new(runOnWorker, nullptr, 4, FALSE, nullptr)};
  g_signal_connect(manager, "script-message-with-reply-received::pawnforge", G_CALLBACK(onMessage), bridge);
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kMessageHandlerName, nullptr);

  std::string marker(kMarkerScript);
  marker.replace(marker.find("@VERSION@"), 9, nlohmann::json(std::string(buildIdentity().version)).dump());
  WebKitUserScript* script =
      webkit_user_script_new(marker.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
}

}  // namespace pawnforge::desktop
