#include "platform/dialogs.h"

#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace platform
{
namespace
{

// GTK is started once, lazily: the engine needs it only for its dialogs. The toolkit must not switch the
// process locale, or the C library's number parsing of settings and builds would follow the player's locale.
bool StartToolkit()
{
    static int state = 0; // 0 not tried, 1 running, 2 no display
    if (state == 0)
    {
        gtk_disable_setlocale();
        // The file chooser looks files up on GLib's worker threads, which stay idle for 15 s and then end
        // on their own, at some moment of the game. They end once idle instead: a thread that ends while
        // the process exits races the leak checker of the test builds, which then fails the exit.
        g_thread_pool_set_max_unused_threads(0);
        state = gtk_init_check(nullptr, nullptr) ? 1 : 2;
    }
    return state == 1;
}

// Lets GTK take a destroyed dialog off the screen before the caller goes on.
void DrainToolkitEvents()
{
    while (gtk_events_pending())
    {
        gtk_main_iteration_do(FALSE);
    }
}

void AddFilter(GtkFileChooser* chooser, const FileFilter& filter)
{
    GtkFileFilter* gtk_filter = gtk_file_filter_new();
    gtk_file_filter_set_name(gtk_filter, filter.name);
    std::string patterns = filter.patterns ? filter.patterns : "";
    size_t start = 0;
    while (start <= patterns.size())
    {
        size_t end = patterns.find(';', start);
        if (end == std::string::npos)
        {
            end = patterns.size();
        }
        std::string one = patterns.substr(start, end - start);
        if (one == "*.*")
        {
            one = "*"; // every file, as the pattern means on the system the filters were written for
        }
        if (!one.empty())
        {
            gtk_file_filter_add_pattern(gtk_filter, one.c_str());
        }
        start = end + 1;
    }
    gtk_file_chooser_add_filter(chooser, gtk_filter);
}

} // namespace

bool DialogsDisabled()
{
    const char* value = std::getenv("VELMOTH_NO_DIALOGS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

bool OpenFileDialog(const char* title, const FileFilter* filters, int filter_count, std::string* path)
{
    if (DialogsDisabled())
    {
        std::fprintf(stderr, "%s: dialogs are switched off (VELMOTH_NO_DIALOGS=1); cancelled\n", title);
        return false;
    }
    if (!StartToolkit())
    {
        std::fprintf(stderr, "%s: no display for the file chooser; cancelled\n", title);
        return false;
    }
    GtkWidget* dialog =
        gtk_file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                    GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    for (int i = 0; i < filter_count; ++i)
    {
        AddFilter(chooser, filters[i]);
    }
    bool chosen = false;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT)
    {
        char* file = gtk_file_chooser_get_filename(chooser);
        if (file != nullptr)
        {
            *path = file;
            chosen = true;
            g_free(file);
        }
    }
    gtk_widget_destroy(dialog);
    DrainToolkitEvents();
    return chosen;
}

void ShowMessageBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    if (DialogsDisabled() || !StartToolkit())
    {
        return;
    }
    GtkWidget* dialog =
        gtk_message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    gtk_window_set_title(GTK_WINDOW(dialog), caption);
    gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    DrainToolkitEvents();
}

} // namespace platform
