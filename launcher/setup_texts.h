#pragma once

// The launcher's 30 texts: artwork files, window and control texts, tool tips, the play command and the
// website. Each has a built-in default and may be replaced by an attribute of "Setup/Setup.config".

#include <wx/string.h>

namespace Setup
{

enum SetupText
{
    TEXT_STARTUP_MAIN,
    TEXT_STARTUP_RIGHT_TOP,
    TEXT_STARTUP_RIGHT_BOTTOM,
    TEXT_STARTUP_PLAY_ON,
    TEXT_STARTUP_PLAY_OFF,
    TEXT_STARTUP_SETUP_ON,
    TEXT_STARTUP_SETUP_OFF,
    TEXT_STARTUP_WEBSITE_ON,
    TEXT_STARTUP_WEBSITE_OFF,
    TEXT_STARTUP_CLOSE_ON,
    TEXT_STARTUP_CLOSE_OFF,
    TEXT_SETUP_TITLE,
    TEXT_STARTUP_TITLE,
    TEXT_GRAPHICS_LABEL,
    TEXT_RESOLUTION_LABEL,
    TEXT_RESOLUTION_TIP,
    TEXT_SHADER_LABEL,
    TEXT_SHADER_TIP,
    TEXT_ANTIALIASING_LABEL,
    TEXT_ANTIALIASING_TIP,
    TEXT_FULLSCREEN_LABEL,
    TEXT_FULLSCREEN_TIP,
    TEXT_VSYNC_LABEL,
    TEXT_VSYNC_TIP,
    TEXT_AUTODETECT,
    TEXT_OK,
    TEXT_RESET,
    TEXT_CANCEL,
    TEXT_PLAY_COMMAND,
    TEXT_WEBSITE,
    TEXT_COUNT
};

// Where "Setup/Setup.config" keeps one text: the child element of a Version and its attribute.
struct SetupTextSource
{
    const char* element;
    const char* attribute;
    const char* fallback; // UTF-8
};

// In SetupText order.
extern const SetupTextSource kSetupTextSources[TEXT_COUNT];

using SetupTextTable = wxString[TEXT_COUNT];

void AssignDefaultTexts(SetupTextTable& texts);

} // namespace Setup
