#include "engine/render/api/engine_log_hook.h"

#include "engine/render/api/render_api.h"

#include <cstdarg>
#include <cstdio>

namespace
{
RenderCoreEngineLogFunc gEngineLog = nullptr;
}

void setRenderCoreEngineLog(RenderCoreEngineLogFunc log)
{
    gEngineLog = log;
}

namespace render_core
{

void writeEngineLog(int level, const char* format, ...)
{
    if (gEngineLog == nullptr)
        return;
    char text[1024];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    gEngineLog(level, text);
}

} // namespace render_core
