/*
 * Saves the graphics choice and, when the write gives an error code, puts it in words for the
 * player; the caller gets the code back in both cases.
 */
#include "launcher/settings_save_report.h"

#include "launcher/launcher_error.h"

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
    if (error != XML_NO_ERROR)
    {
        ReportLauncherError(parent, SettingsNotSavedText(error));
    }
    return error;
}

} // namespace Setup
