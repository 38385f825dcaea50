#include "engine/render/core/core_modules.h"

#include "engine/render/api/render_api.h"
#include "engine/render/core/core_log.h"

#include <cstdarg>

EngineConfig* gEngineConfig = nullptr;
MessageQueue* gMessageQueue = nullptr;
StatManager* gStatManager = nullptr;

namespace
{

// The host's core log level, handed in with setRenderCoreLogLevel; the host starts the channel at -1.
int gCoreLogLevel = -1;

// Opened by the first write and kept open for the rest of the run, across releases of the core.
CoreLogFile& CoreLogPage()
{
    static CoreLogFile page("CoreLog.html");
    return page;
}

void QueueV(int level, const char* format, va_list args) VELMOTH_PRINTF_FORMAT(2, 0);

void QueueV(int level, const char* format, va_list args)
{
    if (gMessageQueue == nullptr || gEngineConfig == nullptr)
        return;
    if (gEngineConfig->logLevelLimit < level)
        return;
    gMessageQueue->addV(level, format, args);
}

} // namespace

void createCoreModules()
{
    if (gMessageQueue == nullptr)
        gMessageQueue = new MessageQueue();
    if (gEngineConfig == nullptr)
        gEngineConfig = new EngineConfig();
    if (gStatManager == nullptr)
        gStatManager = new StatManager();
    gMessageQueue->setCapacity(gEngineConfig->messageQueueSize);
}

void releaseCoreModules()
{
    delete gStatManager;
    gStatManager = nullptr;
    delete gMessageQueue;
    gMessageQueue = nullptr;
    delete gEngineConfig;
    gEngineConfig = nullptr;
}

bool setEngineOption(int id, float value)
{
    if (gEngineConfig == nullptr)
        return false;
    if (!gEngineConfig->setOption(id, value))
        return false;
    if (id == OptMessageQueueSize && gMessageQueue != nullptr)
        gMessageQueue->setCapacity(gEngineConfig->messageQueueSize);
    return true;
}

float getEngineStat(int id, bool reset)
{
    return gStatManager != nullptr ? gStatManager->getStat(id, reset) : 0.0f;
}

bool endStatFrame()
{
    return gStatManager != nullptr ? gStatManager->endFrame() : true;
}

void countStat(int id, float value)
{
    if (gStatManager != nullptr)
        gStatManager->incStat(id, value);
}

const char* popCoreMessage(int* level, float* time)
{
    return gMessageQueue != nullptr ? gMessageQueue->pop(level, time) : "";
}

bool writeCoreLogPage()
{
    if (gMessageQueue == nullptr)
        return true;
    return CoreLogPage().write(*gMessageQueue, gCoreLogLevel);
}

void setRenderCoreLogLevel(int level)
{
    gCoreLogLevel = level;
}

void queueMessage(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QueueV(level, format, args);
    va_end(args);
}

#define VELMOTH_QUEUE_AT(name, level)                                                                        \
    void name(const char* format, ...)                                                                       \
    {                                                                                                        \
        va_list args;                                                                                        \
        va_start(args, format);                                                                              \
        QueueV(level, format, args);                                                                         \
        va_end(args);                                                                                        \
    }

VELMOTH_QUEUE_AT(queueError, MessageError)
VELMOTH_QUEUE_AT(queueWarning, MessageWarning)
VELMOTH_QUEUE_AT(queueInfo, MessageInfo)
VELMOTH_QUEUE_AT(queueDebug, MessageDebug)

#undef VELMOTH_QUEUE_AT
