// The peer of the desktop start bench: a bare WebKitGTK window with the shell's web view settings
// (default context, a user content manager, JavaScript on, no GPU compositing, the page's dark
// background, 1400 × 880)
// showing one line of text, drawn on an amber band where the application draws its logo.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

int main() {
  if (!gtk_init_check(nullptr, nullptr)) return 1;
  WebKitWebContext* context = webkit_web_context_get_default();
  WebKitUserContentManager* contentManager = webkit_user_content_manager_new();
  WebKitWebView* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                                     "user-content-manager", contentManager, nullptr));
  g_object_unref(contentManager);
  WebKitSettings* settings = webkit_web_view_get_settings(view);
  webkit_settings_set_enable_javascript(settings, TRUE);
  webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  const GdkRGBA background{12 / 255.0, 13 / 255.0, 16 / 255.0, 1.0};
  webkit_web_view_set_background_color(view, &background);

  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "Pawnforge — bare web view");
  gtk_window_set_default_size(GTK_WINDOW(window), 1400, 880);
  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  webkit_web_view_load_html(view,
      "<!doctype html><html lang=\"fr\"><body style=\"margin:0;background:#0c0d10\">"
      "<p style=\"margin:0;padding:16px 28px;background:#f59e0b;font:16px sans-serif\">Bonjour, on joue ?</p>"
      "</body></html>",
      nullptr);
  gtk_main();
  return 0;
}
