/*
 * Gives each text its place in the settings file and its built-in default. AssignDefaultTexts and
 * ApplySetupConfig use one index both for a row here and for the slot in the text table, so the
 * rows must follow SetupText exactly: TEXT_RESOLUTION_TIP is 15, and row 15, counted from 0, is
 * the tip of Resolution. A row left out at the end still compiles, because the array has a fixed
 * size, but its pointers are then null.
 */
#include "launcher/setup_texts.h"

namespace Setup
{

// The misspellings in the tips are the texts as the game has always shipped them.
const SetupTextSource kSetupTextSources[TEXT_COUNT] = {
    {"StartupMain", "file", "Setup/English/StartupMain.png"},
    {"StartupRightTop", "file", "Setup/English/StartupRightTop.png"},
    {"StartupRightBottom", "file", "Setup/English/StartupRightBottom.png"},
    {"StartupPlayOn", "file", "Setup/English/StartupPlayOn.png"},
    {"StartupPlayOff", "file", "Setup/English/StartupPlayOff.png"},
    {"StartupSetupOn", "file", "Setup/English/StartupSetupOn.png"},
    {"StartupSetupOff", "file", "Setup/English/StartupSetupOff.png"},
    {"StartupWebsiteOn", "file", "Setup/English/StartupWebsiteOn.png"},
    {"StartupWebsiteOff", "file", "Setup/English/StartupWebsiteOff.png"},
    {"StartupCloseOn", "file", "Setup/English/StartupCloseOn.png"},
    {"StartupCloseOff", "file", "Setup/English/StartupCloseOff.png"},
    {"Setup", "name", "Setup"},
    {"Startup", "name", "Startup"},
    {"Graphics", "name", "Graphics:"},
    {"Resolution", "name", "Resolution:"},
    {"Resolution", "tip",
     "Sets game resolution.\nAutodetection is recomended.\nNative resolution of the game\nis 1680x1050."},
    {"ShaderLevel", "name", "Shader Level:"},
    {"ShaderLevel", "tip",
     "Sets shader level.\nHigher level means better quality.\nIf you are experiencing compatibility\nor "
     "perfonance "
     "issues, try to lower\nshader level."},
    {"Antialiasing", "name", "Antialiasing Level:"},
    {"Antialiasing", "tip",
     "Sets antialiasing level.\nHigher level means better quality.\nIf you are experiencing "
     "compatibility\nor "
     "perfonance issues, try to lower\nantialiasing level."},
    {"Fullscreen", "name", "Fullscreen"},
    {"Fullscreen", "tip", "Enable/Disable Fullscreen mode. \nFullscreen mode is recomended."},
    {"VSync", "name", "VSync"},
    {"VSync", "tip", "Enable/Disable VSync."},
    {"Autodetect", "name", "Autodetect"},
    {"OK", "name", "OK"},
    {"Reset", "name", "Reset"},
    {"Cancel", "name", "Cancel"},
    {"PlayCommand", "name", "Run.exe"},
    {"Website", "name", "https://orrelby.example/"},
};

// Overwrites the whole table, so it has to run before LoadSetupConfig; called afterwards, it would
// wipe out the texts taken from the file.
void AssignDefaultTexts(SetupTextTable& texts)
{
    for (int i = 0; i < TEXT_COUNT; ++i)
    {
        texts[i] = wxString::FromUTF8(kSetupTextSources[i].fallback);
    }
}

} // namespace Setup
