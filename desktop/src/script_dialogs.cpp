/*
 * Answers the page's alert, confirm and prompt with GTK message dialogs. The view's script-dialog
 * signal runs showScriptDialog, which builds a modal dialog over the view's window and runs it in
 * a nested loop. It then writes the answer back into the WebKit dialog and reports the dialog as
 * handled. Before-unload confirmations are left to WebKit.
 */
#include "script_dialogs.h"

#include <gtk/gtk.h>

namespace pawnforge::desktop {
namespace {

gboolean showScriptDialog(WebKitWebView* view, WebKitScriptDialog* dialog, gpointer) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  // Leaving the page is never asked by Pawnforge's page; WebKit's own question stays for it.
  if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) return FALSE;

  GtkWidget* toplevel = gtk_widget_get_toplevel(GTK_WIDGET(view));
  GtkWindow* parent = GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
  // Confirm and prompt, the types other than alert that reach here, get a Cancel button and the
  // question icon.
  const bool question = type != WEBKIT_SCRIPT_DIALOG_ALERT;
  GtkWidget* box = gtk_message_dialog_new(parent, GtkDialogFlags(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                          question ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO, GTK_BUTTONS_NONE, "%s",
                                          webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), kDialogTitle);
  if (question) gtk_dialog_add_button(GTK_DIALOG(box), kCancelLabel, GTK_RESPONSE_CANCEL);
  gtk_dialog_add_button(GTK_DIALOG(box), kOkLabel, GTK_RESPONSE_OK);
  // OK is the default response, so pressing Enter in the prompt's entry, which activates the
  // default, answers OK.
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);

  GtkWidget* entry = nullptr;
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
    entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), webkit_script_dialog_prompt_get_default_text(dialog));
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_box_pack_end(GTK_BOX(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), entry, FALSE, FALSE, 0);
    gtk_widget_show(entry);
  }

  // The page waits for the answer, as it would for WebKit's own dialog.
  const bool ok = gtk_dialog_run(GTK_DIALOG(box)) == GTK_RESPONSE_OK;
  // Closing the box without pressing a button gives a response other than OK, so it counts as not
  // confirmed.
  if (type == WEBKIT_SCRIPT_DIALOG_CONFIRM) webkit_script_dialog_confirm_set_confirmed(dialog, ok);
  // The typed text is set only on OK. On Cancel, or when the box is closed, no text is set.
  if (type == WEBKIT_SCRIPT_DIALOG_PROMPT && ok) webkit_script_dialog_prompt_set_text(dialog, gtk_entry_get_text(GTK_ENTRY(entry)));
  gtk_widget_destroy(box);
  // TRUE tells WebKit the dialog was handled, so its default dialog is not shown as well.
  return TRUE;
}

}  // namespace

void answerScriptDialogs(WebKitWebView* view) {
  g_signal_connect(view, "script-dialog", G_CALLBACK(showScriptDialog), nullptr);
}

}  // namespace pawnforge::desktop
