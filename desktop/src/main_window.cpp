/*
 * Builds the one top-level window. It decodes the PNG icon images from the app context, then sets
 * the fixed title, sizes and minimum-size hint, adds the icons, and makes the web view its only
 * child. Destroying the window quits the GTK main loop, so the window's life bounds the program's
 * run.
 */
#include "main_window.h"

namespace pawnforge::desktop {
namespace {

// Returns one owned reference per decoded icon. Images that fail to decode are skipped, so an
// empty or all-bad set gives nullptr.
GList* loadIcons(const AppContext& context) {
  GList* icons = nullptr;
  for (const std::string& png : context.iconImages) {
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
    if (!loader) continue;
    if (gdk_pixbuf_loader_write(loader, reinterpret_cast<const guchar*>(png.data()), png.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader, nullptr)) {
      // The pixbuf belongs to the loader, so it takes its own reference before the loader is
      // released below.
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader)) icons = g_list_append(icons, g_object_ref(pixbuf));
    } else {
      gdk_pixbuf_loader_close(loader, nullptr);
    }
    g_object_unref(loader);
  }
  return icons;
}

}  // namespace

GtkWidget* createMainWindow(WebKitWebView* view, const AppContext& context) {
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* gtkWindow = GTK_WINDOW(window);
  gtk_widget_set_name(window, "main");
  gtk_window_set_role(gtkWindow, "main");
  gtk_window_set_title(gtkWindow, kWindowTitle);
  gtk_window_set_default_size(gtkWindow, kInitialWidth, kInitialHeight);
  GdkGeometry minimum{};
  minimum.min_width = kMinimumWidth;
  minimum.min_height = kMinimumHeight;
  gtk_window_set_geometry_hints(gtkWindow, nullptr, &minimum, GDK_HINT_MIN_SIZE);
  gtk_window_set_resizable(gtkWindow, TRUE);
  gtk_window_set_decorated(gtkWindow, TRUE);
  gtk_window_set_deletable(gtkWindow, TRUE);

  if (GList* icons = loadIcons(context)) {
    gtk_window_set_icon_list(gtkWindow, icons);
    // The window holds its own references to the icons, so the list and the references taken in
    // loadIcons are dropped here.
    g_list_free_full(icons, g_object_unref);
  }

  gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(view));
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_window_present(gtkWindow);
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return window;
}

}  // namespace pawnforge::desktop
