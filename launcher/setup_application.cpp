/*
 * Runs the launcher from OnInit and hands its texts to the windows. The texts are loaded before
 * SetupStartup is built, because its constructor already reads them for the title and the
 * pictures. LauncherMode then picks between starting the game, the options dialog and the modal
 * menu.
 */
#include "launcher/setup_application.h"

#include "launcher/image_file.h"
#include "launcher/launcher_mode.h"
#include "launcher/setup_config.h"
#include "launcher/setup_startup.h"

#include <clocale>

namespace Setup
{

SetupApplication::~SetupApplication() = default;

void SetupApplication::LoadTexts()
{
    // The defaults go in first, so that a text the file does not give keeps a usable value.
    AssignDefaultTexts(texts_);
    LoadSetupConfig(texts_);
}

bool SetupApplication::OnInit()
{
    // The settings files write numbers with a dot whatever the user's locale says.
    std::setlocale(LC_NUMERIC, "C");
    RegisterArtworkHandlers();
    SetAppName("TORV5 Setup");
    SetVendorName("Orrelby");
    LoadTexts();

    SetupStartup startup(nullptr, wxID_ANY, "Startup", wxDefaultPosition, wxDefaultSize,
                         wxBORDER_NONE | wxCLIP_CHILDREN);
    switch (LauncherMode)
    {
    case LAUNCHER_PLAY:
        startup.Play();
        break;
    case LAUNCHER_OPTIONS:
        startup.ShowOptions();
        break;
    default:
        startup.Centre(wxBOTH);
        startup.ShowModal();
        break;
    }
    // The menu lives on this stack frame; leaving it destroys the window.
    return false;
}

const wxString& GetSetupText(SetupText text)
{
    SetupApplication* application = dynamic_cast<SetupApplication*>(wxTheApp);
    if (application != nullptr)
    {
        return application->GetText(text);
    }
    // Callers get a reference, so the fallback table must outlive the call; it is filled on first
    // use and then reused.
    static SetupTextTable defaults;
    static bool assigned = false;
    if (!assigned)
    {
        AssignDefaultTexts(defaults);
        assigned = true;
    }
    return defaults[text];
}

} // namespace Setup

wxAppConsole* CreateSetupApplication()
{
    wxAppConsole::CheckBuildOptions(WX_BUILD_OPTIONS_SIGNATURE, "Fennrow");
    return new Setup::SetupApplication;
}
