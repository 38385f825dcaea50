#pragma once

// How the launcher tells the player of something that went wrong: a message box captioned with the setup
// title over the window it concerns (none: centred on the screen), the same text on standard error, and with
// VELMOTH_NO_DIALOGS=1 only there.

#include <wx/string.h>
#include <wx/window.h>

namespace Setup
{

void ReportLauncherError(wxWindow* parent, const wxString& text);

} // namespace Setup
