/*
 * Derives the start mode from the first command-line argument, with the menu as the fallback.
 */
#include "launcher/launcher_mode.h"

namespace Setup
{

int32_t LauncherMode = LAUNCHER_SHOW_MENU;

int32_t ParseLauncherMode(int argc, const char* const* argv)
{
    if (argc < 2 || argv[1] == nullptr || argv[1][0] != '/')
    {
        return LAUNCHER_SHOW_MENU;
    }
    // A lone "/" reads its terminating NUL here and gets the menu.
    switch (argv[1][1])
    {
    case 'r':
        return LAUNCHER_PLAY;
    case 's':
        return LAUNCHER_OPTIONS;
    default:
        return LAUNCHER_SHOW_MENU;
    }
}

} // namespace Setup
