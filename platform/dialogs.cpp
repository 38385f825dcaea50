#include "platform/dialogs.h"

// Types and constants only: the calls go through the library loaded at the first dialog.
#include <gtk/gtk.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>

namespace platform
{
namespace
{

// The toolkit's calls that the dialogs make. GTK is loaded when the first dialog is asked for, not linked:
// the engine needs it only for its dialogs, and as a link of the program its forty libraries were loaded
// and bound at every start, twenty milliseconds before main.
struct Toolkit
{
    decltype(&gtk_disable_setlocale) disable_setlocale;
    decltype(&g_thread_pool_set_max_unused_threads) set_max_unused_threads;
    decltype(&gtk_init_check) init_check;
    decltype(&gtk_events_pending) events_pending;
    decltype(&gtk_main_iteration_do) main_iteration_do;
    decltype(&gtk_file_filter_new) file_filter_new;
    decltype(&gtk_file_filter_set_name) file_filter_set_name;
    decltype(&gtk_file_filter_add_pattern) file_filter_add_pattern;
    decltype(&gtk_file_chooser_add_filter) file_chooser_add_filter;
    decltype(&gtk_file_chooser_dialog_new) file_chooser_dialog_new;
    decltype(&gtk_file_chooser_get_filename) file_chooser_get_filename;
    decltype(&gtk_dialog_run) dialog_run;
    decltype(&gtk_widget_destroy) widget_destroy;
    decltype(&gtk_message_dialog_new) message_dialog_new;
    decltype(&gtk_window_set_title) window_set_title;
    decltype(&g_free) free;
};

template <typename Call> bool Find(void* library, const char* name, Call* call)
{
    *call = reinterpret_cast<Call>(dlsym(library, name));
    return *call != nullptr;
}

// The toolkit's calls, or null (with a line on standard error) when the library or one of them is missing.
// The library stays loaded for the rest of the process.
const Toolkit* LoadToolkit()
{
    static Toolkit toolkit{};
    static int state = 0; // 0 not tried, 1 loaded, 2 missing
    if (state != 0)
        return state == 1 ? &toolkit : nullptr;
    state = 2;
    void* library = dlopen("libgtk-3.so.0", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr)
    {
        std::fprintf(stderr, "dialogs: cannot load the toolkit: %s\n", dlerror());
        return nullptr;
    }
    // The GLib calls are found through the toolkit, which depends on GLib.
    const bool found =
        Find(library, "gtk_disable_setlocale", &toolkit.disable_setlocale) &&
        Find(library, "g_thread_pool_set_max_unused_threads", &toolkit.set_max_unused_threads) &&
        Find(library, "gtk_init_check", &toolkit.init_check) &&
        Find(library, "gtk_events_pending", &toolkit.events_pending) &&
        Find(library, "gtk_main_iteration_do", &toolkit.main_iteration_do) &&
        Find(library, "gtk_file_filter_new", &toolkit.file_filter_new) &&
        Find(library, "gtk_file_filter_set_name", &toolkit.file_filter_set_name) &&
        Find(library, "gtk_file_filter_add_pattern", &toolkit.file_filter_add_pattern) &&
        Find(library, "gtk_file_chooser_add_filter", &toolkit.file_chooser_add_filter) &&
        Find(library, "gtk_file_chooser_dialog_new", &toolkit.file_chooser_dialog_new) &&
        Find(library, "gtk_file_chooser_get_filename", &toolkit.file_chooser_get_filename) &&
        Find(library, "gtk_dialog_run", &toolkit.dialog_run) &&
        Find(library, "gtk_widget_destroy", &toolkit.widget_destroy) &&
        Find(library, "gtk_message_dialog_new", &toolkit.message_dialog_new) &&
        Find(library, "gtk_window_set_title", &toolkit.window_set_title) &&
        Find(library, "g_free", &toolkit.free);
    if (!found)
    {
        std::fprintf(stderr, "dialogs: the toolkit lacks a call the dialogs make\n");
        return nullptr;
    }
    state = 1;
    return &toolkit;
}

// GTK is started once, lazily: the engine needs it only for its dialogs. The toolkit must not switch the
// process locale, or the C library's number parsing of settings and builds would follow the player's locale.
// The started toolkit, or null when it cannot be loaded or there is no display.
const Toolkit* StartToolkit()
{
    static bool tried = false;
    static const Toolkit* running = nullptr;
    if (!tried)
    {
        tried = true;
        const Toolkit* toolkit = LoadToolkit();
        if (toolkit != nullptr)
        {
            toolkit->disable_setlocale();
            // The file chooser looks files up on GLib's worker threads, which stay idle for 15 s and then end
            // on their own, at some moment of the game. They end once idle instead: a thread that ends while
            // the process exits races the leak checker of the test builds, which then fails the exit.
            toolkit->set_max_unused_threads(0);
            running = toolkit->init_check(nullptr, nullptr) ? toolkit : nullptr;
        }
    }
    return running;
}

// Lets GTK take a destroyed dialog off the screen before the caller goes on.
void DrainToolkitEvents(const Toolkit& gtk)
{
    while (gtk.events_pending())
    {
        gtk.main_iteration_do(FALSE);
    }
}

void AddFilter(const Toolkit& gtk, GtkFileChooser* chooser, const FileFilter& filter)
{
    GtkFileFilter* gtk_filter = gtk.file_filter_new();
    gtk.file_filter_set_name(gtk_filter, filter.name);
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
            gtk.file_filter_add_pattern(gtk_filter, one.c_str());
        }
        start = end + 1;
    }
    gtk.file_chooser_add_filter(chooser, gtk_filter);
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
    const Toolkit* gtk = StartToolkit();
    if (gtk == nullptr)
    {
        std::fprintf(stderr, "%s: no display for the file chooser; cancelled\n", title);
        return false;
    }
    GtkWidget* dialog =
        gtk->file_chooser_dialog_new(title, nullptr, GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel",
                                     GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    // The toolkit's checked casts would call into it unresolved; the dialog is of these kinds.
    GtkFileChooser* chooser = reinterpret_cast<GtkFileChooser*>(dialog);
    for (int i = 0; i < filter_count; ++i)
    {
        AddFilter(*gtk, chooser, filters[i]);
    }
    bool chosen = false;
    if (gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog)) == GTK_RESPONSE_ACCEPT)
    {
        char* file = gtk->file_chooser_get_filename(chooser);
        if (file != nullptr)
        {
            *path = file;
            chosen = true;
            gtk->free(file);
        }
    }
    gtk->widget_destroy(dialog);
    DrainToolkitEvents(*gtk);
    return chosen;
}

void ShowMessageBox(const char* caption, const char* text)
{
    std::fprintf(stderr, "%s: %s\n", caption, text);
    const Toolkit* gtk = DialogsDisabled() ? nullptr : StartToolkit();
    if (gtk == nullptr)
    {
        return;
    }
    GtkWidget* dialog =
        gtk->message_dialog_new(nullptr, GTK_DIALOG_MODAL, GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, "%s", text);
    gtk->window_set_title(reinterpret_cast<GtkWindow*>(dialog), caption);
    gtk->dialog_run(reinterpret_cast<GtkDialog*>(dialog));
    gtk->widget_destroy(dialog);
    DrainToolkitEvents(*gtk);
}

} // namespace platform
