/*
 * Writes trace lines to standard error, each cut to 1023 bytes, if VELMOTH_TRACE is exactly "1";
 * the first call reads the variable and later changes to it have no effect.
 */
#include "engine/host/base/engine_trace.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

bool TraceEnabled()
{
    static const bool enabled = []
    {
        const char* value = std::getenv("VELMOTH_TRACE");
        return value != nullptr && std::strcmp(value, "1") == 0;
    }();
    return enabled;
}

void TraceLine(const char* format, ...)
{
    if (!TraceEnabled())
    {
        return;
    }
    char line[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    std::fprintf(stderr, "trace: %s\n", line);
    std::fflush(stderr);
}
