#pragma once

// The engine and script logs: each message goes to its channel's file ("Engine.log", "Script.log") and, with
// a time stamp, into the channel's on-screen ring of the last eight lines. The core channel has only a level
// here; the render core keeps its own messages.

#include "engine/host/base/printf_check.h"

#include <cstdint>

enum LogChannel
{
    LOG_CHANNEL_CORE = 0,
    LOG_CHANNEL_ENGINE = 1,
    LOG_CHANNEL_SCRIPT = 2,
};

// A message of level L is written when L is not above its channel's level. Start-up levels: core -1, engine
// -1, script 1.
int8_t GetLogLevel(LogChannel channel);
void SetLogLevel(LogChannel channel, int8_t level);
// Moves a level by delta, wrapping in the signed 8-bit range (-128 - 1 gives 127), as the developer keys do.
void StepLogLevel(LogChannel channel, int delta);

const int LOG_RING_LINES = 8;
const int LOG_LINE_SIZE = 256; // bytes per ring line and per message, terminator included

// The last eight lines of a channel as "[hh:mm:ss] message\n"; write_pos is the slot of the next line, so the
// oldest line is lines[write_pos] and line i in age order is lines[(write_pos + i) % LOG_RING_LINES].
struct LogRing
{
    char lines[LOG_RING_LINES][LOG_LINE_SIZE];
    int write_pos;
};

// The engine or script ring (the core channel has none: it gives the engine ring).
const LogRing& GetLogRing(LogChannel channel);

// Whether the channel's file has been opened in this run.
bool IsLogFileOpen(LogChannel channel);

void EngineLog(int8_t level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);
void ScriptLog(int8_t level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);

// Engine ring only, no stamp, no file: progress lines replace the previous line while it contains "alloc".
void EngineLogOverlay(int8_t level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);

// The folder the log files are created in ("" or null: the working directory). Takes effect when a file is
// next opened.
void SetLogFolder(const char* folder);

// Closes both files, empties the rings and restores the start-up levels: the state at program start.
void ResetLogs();
