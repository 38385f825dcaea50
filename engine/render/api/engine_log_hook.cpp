/*
 * Keeps the host's log function in the core settings and hands it finished lines; with no function
 * set, a line is dropped before it is formatted.
 */
#include "engine/render/api/engine_log_hook.h"

#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"

#include <cstdarg>
#include <cstdio>

void setRenderCoreEngineLog(RenderCoreEngineLogFunc log)
{
    coreSettings().engineLog = log;
}

namespace render_core
{

void writeEngineLog(int level, const char* format, ...)
{
    const RenderCoreEngineLogFunc log = coreSettings().engineLog;
    if (log == nullptr)
        return;
    // vsnprintf cuts longer text to 1023 characters and the terminator.
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    log(level, text);
}

} // namespace render_core
