// Fennrow, the launcher: the access check, the start mode from the command line, then the toolkit, which
// creates the one SetupApplication and runs it from its OnInit.

#include "launcher/GfW/SetupGfW.h"
#include "launcher/launcher_mode.h"
#include "launcher/setup_application.h"

#include <wx/app.h>
#include <wx/init.h>

// Registered before main runs, as the toolkit's own start-up expects.
static wxAppInitializer gSetupApplicationInitializer(CreateSetupApplication);

int main(int argc, char** argv)
{
    if (!Setup::CheckParentalAccess())
    {
        return 0;
    }
    Setup::LauncherMode = Setup::ParseLauncherMode(argc, argv);
    return wxEntry(argc, argv);
}
