/*
 * Drops messages above the game's current level and passes the rest to ScriptLog, formatted by
 * ScriptPrintLevelV or, from PrintText, as they stand.
 */
#include "engine/script/machine/script_printer.h"

#include "engine/host/base/engine_log.h"

#include <cstdio>
#include <utility>

namespace
{
// Longer messages are cut: the script log keeps 255 characters of a line anyway.
const int MESSAGE_BUFFER = 1024;
} // namespace

ScriptPrinter::ScriptPrinter(std::function<int()> level_source) : level_source_(std::move(level_source)) {}

void ScriptPrinter::ScriptPrint(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptPrintLevelV(0, format, args);
    va_end(args);
}

void ScriptPrinter::ScriptPrintLevel(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    ScriptPrintLevelV(level, format, args);
    va_end(args);
}

void ScriptPrinter::ScriptPrintLevelV(int level, const char* format, va_list args)
{
    // Tested before formatting, so a dropped message costs only the level lookup.
    if (format == nullptr || level > LogLevel())
        return;
    char message[MESSAGE_BUFFER];
    // A negative result leaves the buffer unreliable, so an empty message is logged; long text
    // keeps its first 1023 characters.
    if (std::vsnprintf(message, sizeof(message), format, args) < 0)
        message[0] = '\0';
    ScriptLog(0, "%s", message);
}

void ScriptPrinter::PrintText(int level, const char* text)
{
    if (text == nullptr || level > LogLevel())
        return;
    // Bypasses the message buffer, so its length limit does not apply here.
    ScriptLog(0, "%s", text);
}
