/*
 * Writes the error to standard error and flushes it before the message box opens, because the box
 * holds the caller until the player closes it.
 */
#include "launcher/launcher_error.h"

#include "launcher/setup_application.h"
#include "platform/dialogs.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace Setup
{

void ReportLauncherError(wxWindow* parent, const wxString& text)
{
    const wxString caption = GetSetupText(TEXT_SETUP_TITLE);
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    std::fflush(stderr);
    if (!platform::DialogsDisabled())
    {
        wxMessageBox(text, caption, wxOK | wxICON_ERROR, parent);
    }
}

} // namespace Setup
