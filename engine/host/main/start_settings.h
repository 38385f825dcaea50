#pragma once

// What the engine settles before it opens its window: the command line and the graphics settings of the
// settings file ("Engine.config").

#include "engine/host/base/engine_string.h"

struct CommandLine
{
    EngineString build_path;            // "" when none was given
    EngineString settings_file;         // "engine.config" unless "-c:" names a file that exists
    EngineString missing_settings_file; // what "-c:" named when that does not exist, else ""
};

// "-c:" takes the next argument as the settings file; any other argument is the build path (the last wins).
CommandLine ParseCommandLine(int argc, const char* const* argv);

// A build or settings file named on the command line that does not exist is not passed over without a word:
// one line each, in the engine log and on standard error, before the engine asks for another build or goes on
// with "engine.config".
void TellMissingNamedFiles(const CommandLine& line);

struct GraphicsSettings
{
    int width = -1; // below 1: the desktop size
    int height = -1;
    int shader_level = 2;
    int antialiasing_level = 4;
    bool fullscreen = true;
    bool vsync = true;
};

// The "Graphics" element of the settings file; defaults for a missing file, a document without it, or missing
// attributes. The launcher's file (a byte-order mark, no declaration), a file with a declaration and a bare
// file without either are all read alike.
GraphicsSettings ReadGraphicsSettings(const EngineString& settings_file);
// The same for the file's text (NUL-terminated; null gives the defaults).
GraphicsSettings ParseGraphicsSettings(const char* text);

// "<build name>_MMDD_hhmmss.tga" for a screenshot of the build taken at the given local time.
EngineString MakeScreenshotName(const EngineString& build_path, int month, int day, int hour, int minute,
                                int second);
