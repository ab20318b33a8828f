#include "run.h"

#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>

#include "app_context.h"
#include "asset_scheme.h"
#include "commands.h"
#include "main_window.h"
#include "page_bridge.h"
#include "page_channels.h"
#include "service_calls.h"
#include "script_dialogs.h"

namespace pawnforge::desktop {
namespace {

constexpr size_t kContextThreadStack = 8u << 20;
constexpr int kFatalStatus = 101;

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(kFatalStatus);
}

struct ContextJob {
  std::optional<Result<AppContext, std::string>> result;
};

// Unpacking the assets runs on a thread with a roomy stack, whatever the main thread got.
AppContext buildContextOnLargeStack() {
  ContextJob job;
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_t thread;
  const bool created = pthread_attr_setstacksize(&attributes, kContextThreadStack) == 0 &&
                       pthread_create(&thread, &attributes, [](void* data) -> void* {
                         static_cast<ContextJob*>(data)->result.emplace(buildAppContext());
                         return nullptr;
                       }, &job) == 0;
  pthread_attr_destroy(&attributes);
  if (!created) fatal("unable to create thread with 8MiB stack");
  pthread_join(thread, nullptr);
  if (!job.result || !job.result->ok()) {
    fatal("error while building the application context: " + (job.result ? job.result->error() : std::string("no result")));
  }
  return std::move(job.result->value());
}

// Pages from elsewhere never get the marker object: links leave the window for the browser.
gboolean keepNavigationInApp(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                             gpointer data) {
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    return FALSE;
  }
  const auto* startUri = static_cast<const std::string*>(data);
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string target = uri ? uri : "";
  const std::string appOrigin = std::string(kAppOrigin) + "/";
  const std::string devOrigin = startUri->rfind("http://127.0.0.1:4101/", 0) == 0 ? "http://127.0.0.1:4101/" : appOrigin;
  const bool inApp = target.rfind(appOrigin, 0) == 0 || target.rfind(devOrigin, 0) == 0 || target.rfind("about:", 0) == 0;
  if (inApp && type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  webkit_policy_decision_ignore(decision);
  if (target.rfind("https://", 0) == 0 || target.rfind("http://", 0) == 0 || target.rfind("mailto:", 0) == 0) {
    GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
    gtk_show_uri_on_window(GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr, target.c_str(),
                           GDK_CURRENT_TIME, nullptr);
  }
  return TRUE;
}

// A crashed page process would leave a blank window; load the page again instead.
void reloadAfterCrash(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer) {
  webkit_web_view_reload(view);
}

}  // namespace

void run() {
  // The updater and process services, then the shared state for every command handler.
  std::error_code noExecutable;
  const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", noExecutable);
  Services& services = *new Services(systemUpdaterConfig(executable));
  services.runningProgram = executable;
  // Shared state for every command handler. Never destroyed: a worker may still be inside a
  // handler when the window closes, and the engine's input pipe closes with the process anyway.
  Shell& shell = *new Shell(ShellEnvironment::system());

  const AppContext context = buildContextOnLargeStack();
  static const std::string startUri = context.startUri;

  g_set_prgname("pawnforge-desktop");
  g_set_application_name("Pawnforge");
  if (!gtk_init_check(nullptr, nullptr)) fatal("error while running the application: cannot open the display");

  WebKitWebContext* webContext = webkit_web_context_get_default();
  registerAssetScheme(webContext);

  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  installPageBridge(contentManager, shell, services);

  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", webContext,
                                                     "user-content-manager", contentManager, nullptr));
  g_object_unref(contentManager);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  // Painted without GPU compositing: the page is flat 2D, and compositing costs seconds at the
  // first start (shaders compiled before the first frame, in software without a GPU).
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
#ifdef PAWNFORGE_DEV_SERVER
  webkit_settings_set_enable_developer_extras(settings, TRUE);
#endif
  const GdkRGBA background{12 / 255.0, 13 / 255.0, 16 / 255.0, 1.0};  // the page's own #0c0d10
  webkit_web_view_set_background_color(view, &background);
  g_signal_connect(view, "decide-policy", G_CALLBACK(keepNavigationInApp), const_cast<std::string*>(&startUri));
  g_signal_connect(view, "web-process-terminated", G_CALLBACK(reloadAfterCrash), nullptr);
  attachChannelView(view);
  answerScriptDialogs(view);

  // The page starts loading (the web process starting) while the window is being shown.
  webkit_web_view_load_uri(view, startUri.c_str());
  createMainWindow(view, context);
  gtk_main();
}

}  // namespace pawnforge::desktop
