/*
 * Formats a line into a fixed buffer and hands it to the host's log function; text beyond 1023
 * bytes is cut.
 */
#include "engine/render/core/engine_log_hook.h"

#include "engine/render/core/core_state.h"

#include <cstdarg>
#include <cstdio>

namespace render_core
{

void writeEngineLog(int level, const char* format, ...)
{
    const auto log = coreSettings().engineLog;
    if (log == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log(level, text);
}

} // namespace render_core
