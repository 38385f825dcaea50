#pragma once

#include <cstdint>

namespace Setup
{

enum LauncherModeValue : int32_t
{
    LAUNCHER_SHOW_MENU = 0,
    LAUNCHER_PLAY = 1,
    LAUNCHER_OPTIONS = 2,
};

// Set by main before the toolkit starts, read once by SetupApplication::OnInit.
extern int32_t LauncherMode;

// The start mode that the command line asks for: "/r" plays at once, "/s" opens the options; only the first
// two characters of the first argument count, and only in lower case.
int32_t ParseLauncherMode(int argc, const char* const* argv);

} // namespace Setup
