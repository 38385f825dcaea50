#pragma once

// Every script-side message goes through here into "Script.log" at level 0. Whether a message is written
// depends on the game's own "log_level" (a variable of the root entity), which the source reads at every
// message, so a script can raise or lower it while it runs.

#include "engine/host/base/printf_check.h"

#include <cstdarg>
#include <functional>

class ScriptPrinter
{
  public:
    // The level source gives the root entity's "log_level" (0 when there is none).
    explicit ScriptPrinter(std::function<int()> level_source);

    int LogLevel() const { return level_source_ ? level_source_() : 0; }

    // Written while the game's level is 0 or more.
    void ScriptPrint(const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);
    // Written when level is not above the game's level.
    void ScriptPrintLevel(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(3, 4);
    void ScriptPrintLevelV(int level, const char* format, va_list args) VELMOTH_PRINTF_FORMAT(3, 0);
    // A finished text, written as it stands (it is never read as a format).
    void PrintText(int level, const char* text);

  private:
    std::function<int()> level_source_;
};
