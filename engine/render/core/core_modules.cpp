/*
 * Connects the core-wide free functions to the modules of the running render core. Each call
 * fetches the modules anew through the accessors of core_state.h, so no pointer outlives a
 * released core. The printf-style functions meet in QueueV, which passes the running modules to
 * queueMessageV, where the level limit is applied before the queue is reached. Without a core the
 * calls fall back to neutral results.
 */
#include "engine/render/core/core_modules.h"

#include "engine/render/core/core_log.h"

namespace
{

// Opened by the first write and kept open for the rest of the run, across releases of the core.
CoreLogFile& CoreLogPage()
{
    // Built on the first call and destroyed at program exit, so a second core in the same run adds
    // rows to the page instead of emptying it.
    static CoreLogFile page("CoreLog.html");
    return page;
}

// Declared apart from its definition to carry the format check. The 0 says there are no arguments
// to check, as they arrive in a va_list.
void QueueV(int level, const char* format, va_list args) VELMOTH_PRINTF_FORMAT(2, 0);

void QueueV(int level, const char* format, va_list args)
{
    MessageQueue* queue = coreMessageQueue();
    const EngineConfig* config = coreEngineConfig();
    if (queue != nullptr && config != nullptr)
        queueMessageV(*queue, *config, level, format, args);
}

} // namespace

bool setEngineOption(EngineConfig& config, MessageQueue& queue, int id, float value)
{
    if (!config.setOption(id, value, &queue))
        return false;
    // The capacity comes from the stored, rounded option rather than the raw float, so the config
    // and the queue agree, as they do after the CoreModules constructor.
    if (id == OptMessageQueueSize)
        queue.setCapacity(config.messageQueueSize);
    return true;
}

void queueMessageV(MessageQueue& queue, const EngineConfig& config, int level, const char* format,
                   va_list args)
{
    // With a limit of 2, level 2 passes and level 3 is dropped before addV is called.
    if (config.logLevelLimit < level)
        return;
    queue.addV(level, format, args);
}

void queueMessageTo(MessageQueue& queue, const EngineConfig& config, int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    queueMessageV(queue, config, level, format, args);
    va_end(args);
}

// The returned reference must not be kept across a release of the core, because the running config
// is deleted with it. The static defaults live on until program exit.
const EngineConfig& coreOptions()
{
    static const EngineConfig defaults;
    const EngineConfig* config = coreEngineConfig();
    return config != nullptr ? *config : defaults;
}

// Without a core this gives false, just as for a refused option, and the value is not held for the
// next core, unlike the RenderCoreSettings.
bool setEngineOption(int id, float value)
{
    EngineConfig* config = coreEngineConfig();
    MessageQueue* queue = coreMessageQueue();
    return config != nullptr && queue != nullptr && setEngineOption(*config, *queue, id, value);
}

float getEngineStat(int id, bool reset)
{
    StatManager* stats = coreStatManager();
    return stats != nullptr ? stats->getStat(id, reset) : 0.0f;
}

bool endStatFrame()
{
    StatManager* stats = coreStatManager();
    return stats != nullptr ? stats->endFrame() : true;
}

void countStat(int id, float value)
{
    StatManager* stats = coreStatManager();
    if (stats != nullptr)
        stats->incStat(id, value);
}

// Without a core, level and time are left as they were, and the empty text reads as an empty
// queue.
const char* popCoreMessage(int* level, float* time)
{
    MessageQueue* queue = coreMessageQueue();
    return queue != nullptr ? queue->pop(level, time) : "";
}

bool writeCoreLogPage()
{
    MessageQueue* queue = coreMessageQueue();
    // No queue means nothing to write, which counts as success and leaves the page unopened.
    if (queue == nullptr)
        return true;
    return CoreLogPage().write(*queue, coreSettings().coreLogLevel);
}

void queueMessage(int level, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    QueueV(level, format, args);
    va_end(args);
}

void queueJoined(int level, std::initializer_list<const char*> pieces)
{
    MessageQueue* queue = coreMessageQueue();
    const EngineConfig* config = coreEngineConfig();
    // The limit is tested here because addJoined is not given the config.
    if (queue != nullptr && config != nullptr && config->logLevelLimit >= level)
        queue->addJoined(level, pieces);
}

// A variadic function cannot pass its "..." on to another one, so each generated function opens
// its own va_list for QueueV.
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
