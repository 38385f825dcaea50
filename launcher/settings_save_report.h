#pragma once

// OK in the options dialog: the choice is written to "Engine.config", and a file that cannot be written is
// told to the player instead of being lost without a word (the dialog closes all the same).

#include "launcher/engine_config.h"

#include <wx/string.h>
#include <wx/window.h>

namespace Setup
{

// The text shown when the file could not be written; error is an XmlError code.
wxString SettingsNotSavedText(int error);

// Writes the choice; when that fails, shows SettingsNotSavedText over parent in a message box captioned with
// the setup title. The text also goes to standard error, and with VELMOTH_NO_DIALOGS=1 only there. Returns
// the XmlError code of the write.
int SaveEngineConfigOrReport(wxWindow* parent, const GraphicsChoice& choice);

} // namespace Setup
