#include "launcher/settings_save_report.h"

#include "launcher/setup_application.h"
#include "platform/dialogs.h"

#include <wx/msgdlg.h>

#include <cstdio>

namespace Setup
{

wxString SettingsNotSavedText(int error)
{
    return wxString::Format("The settings were not saved: %s cannot be written (%s).", kEngineConfigFile,
                            XmlNode::GetErrorText(error));
}

int SaveEngineConfigOrReport(wxWindow* parent, const GraphicsChoice& choice)
{
    const int error = SaveEngineConfig(choice);
    if (error == XML_NO_ERROR)
    {
        return error;
    }
    const wxString caption = GetSetupText(TEXT_SETUP_TITLE);
    const wxString text = SettingsNotSavedText(error);
    std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    std::fflush(stderr);
    if (!platform::DialogsDisabled())
    {
        wxMessageBox(text, caption, wxOK | wxICON_ERROR, parent);
    }
    return error;
}

} // namespace Setup
