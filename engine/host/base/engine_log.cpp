/*
 * Filters engine and script messages by a level per channel and keeps those that pass in a file
 * and a ring of recent lines. EngineLog and ScriptLog hand their arguments to Write, which opens
 * the file on first need, fills the ring slot at write_pos and appends to the file.
 * EngineLogOverlay touches the engine ring alone. Levels, channels and folder are globals shared
 * by all these calls; an open file stays in use until ResetLogs, so SetLogFolder has to come
 * before the first message.
 */
#include "engine/host/base/engine_log.h"

#include "platform/clock.h"
#include "platform/path.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace
{

// Indexed by LogChannel, so the order is core, engine, script.
const int8_t START_LEVELS[3] = {-1, -1, 1};

struct FileChannel
{
    const char* file_name;
    FILE* file;
    LogRing ring;
    bool told_unwritable; // standard error has said once that the file cannot be written
};

int8_t g_levels[3] = {START_LEVELS[0], START_LEVELS[1], START_LEVELS[2]};
FileChannel g_engine = {"Engine.log", nullptr, {}, false};
FileChannel g_script = {"Script.log", nullptr, {}, false};
std::string g_folder;

FileChannel& ChannelOf(LogChannel channel)
{
    return channel == LOG_CHANNEL_SCRIPT ? g_script : g_engine;
}

void EmptyRing(LogRing* ring)
{
    for (char* line : ring->lines)
        line[0] = '\0';
}

void AdvanceRing(LogRing* ring)
{
    ring->write_pos = (ring->write_pos + 1) % LOG_RING_LINES;
}

// Lower levels are more urgent: at the start level -1 an engine message of level -1 passes and one
// of level 0 is dropped.
bool Passes(LogChannel channel, int8_t level, const char* format)
{
    return format != nullptr && level <= g_levels[channel];
}

void OpenChannelFile(FileChannel* channel)
{
    const std::string path = g_folder.empty() ? channel->file_name : g_folder + "/" + channel->file_name;
    // "wt" as the logs were always opened; on Linux lines end in LF alone, there is no translation to CR LF.
    errno = 0;
    channel->file = platform::OpenFile(path.c_str(), "wt");
    if (channel->file == nullptr && !channel->told_unwritable)
    {
        // Every message tries again, but the player hears of it once: the messages still reach the
        // on-screen ring (Ctrl+F3).
        const int cause = errno;
        std::fprintf(stderr, "%s cannot be written (%s): its messages are not kept\n", path.c_str(),
                     cause != 0 ? std::strerror(cause) : "it cannot be created");
        std::fflush(stderr);
        channel->told_unwritable = true;
    }
    EmptyRing(&channel->ring);
}

void Write(FileChannel* channel, const char* format, va_list args) VELMOTH_PRINTF_FORMAT(2, 0);

void Write(FileChannel* channel, const char* format, va_list args)
{
    char message[LOG_LINE_SIZE];
    if (std::vsnprintf(message, sizeof(message), format, args) < 0)
        message[0] = '\0';

    int hour = 0;
    int minute = 0;
    int second = 0;
    platform::LocalTimeOfDay(&hour, &minute, &second);

    // Has to come before the ring line is written: OpenChannelFile empties the ring and would wipe
    // this message.
    if (channel->file == nullptr)
        OpenChannelFile(channel);

    // The stamp and its space take 11 characters, so a message above 243 loses its line feed in
    // the ring. The file gets the message without a stamp.
    char* line = channel->ring.lines[channel->ring.write_pos];
    // Stamp, message and line feed are cut together to the line's 255 characters.
    if (std::snprintf(line, LOG_LINE_SIZE, "[%02d:%02d:%02d] %s\n", hour, minute, second, message) < 0)
        line[0] = '\0';

    if (channel->file != nullptr)
    {
        std::fprintf(channel->file, "%s\n", message);
        std::fflush(channel->file);
    }
    AdvanceRing(&channel->ring);
}

} // namespace

int8_t GetLogLevel(LogChannel channel)
{
    return g_levels[channel];
}

void SetLogLevel(LogChannel channel, int8_t level)
{
    g_levels[channel] = level;
}

// Shifts the level to 0..255, wraps it and shifts back: 127 + 1 gives 256, then 0, then -128. The
// added 256 handles negative remainders: -128 - 1 gives -1, then 255, then 127.
void StepLogLevel(LogChannel channel, int delta)
{
    // Wrap explicitly: the narrowing conversion of an out-of-range value is not defined by the language
    // before C++20.
    const int wrapped = ((g_levels[channel] + delta + 128) % 256 + 256) % 256 - 128;
    g_levels[channel] = static_cast<int8_t>(wrapped);
}

const LogRing& GetLogRing(LogChannel channel)
{
    return ChannelOf(channel).ring;
}

// The core channel is ruled out first because ChannelOf would answer for it with the engine's
// file.
bool IsLogFileOpen(LogChannel channel)
{
    return channel != LOG_CHANNEL_CORE && ChannelOf(channel).file != nullptr;
}

void EngineLog(int8_t level, const char* format, ...)
{
    if (!Passes(LOG_CHANNEL_ENGINE, level, format))
        return;
    va_list args;
    va_start(args, format);
    Write(&g_engine, format, args);
    va_end(args);
}

void ScriptLog(int8_t level, const char* format, ...)
{
    if (!Passes(LOG_CHANNEL_SCRIPT, level, format))
        return;
    va_list args;
    va_start(args, format);
    Write(&g_script, format, args);
    va_end(args);
}

void EngineLogOverlay(int8_t level, const char* format, ...)
{
    if (!Passes(LOG_CHANNEL_ENGINE, level, format))
        return;
    LogRing& ring = g_engine.ring;
    // Adding LOG_RING_LINES - 1 steps back one slot without going negative: write_pos 0 gives slot
    // 7.
    const int previous = (ring.write_pos + LOG_RING_LINES - 1) % LOG_RING_LINES;
    // When the previous line is replaced, write_pos stays, so a run of such lines takes up one
    // slot. A line from EngineLog that contains "alloc" is replaced too.
    const bool replace = std::strstr(ring.lines[previous], "alloc") != nullptr;
    char* line = ring.lines[replace ? previous : ring.write_pos];
    va_list args;
    va_start(args, format);
    if (std::vsnprintf(line, LOG_LINE_SIZE, format, args) < 0)
        line[0] = '\0';
    va_end(args);
    if (!replace)
        AdvanceRing(&ring);
}

void SetLogFolder(const char* folder)
{
    g_folder = folder == nullptr ? "" : folder;
}

// The folder is kept. The next message that passes opens its file with "wt" again, which discards
// what the file held.
void ResetLogs()
{
    for (FileChannel* channel : {&g_engine, &g_script})
    {
        if (channel->file != nullptr)
            std::fclose(channel->file);
        channel->file = nullptr;
        channel->told_unwritable = false;
        EmptyRing(&channel->ring);
        channel->ring.write_pos = 0;
    }
    for (int i = 0; i < 3; ++i)
        g_levels[i] = START_LEVELS[i];
}
