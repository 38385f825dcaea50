#pragma once

// The render core's option store, statistics and message queue are its CoreModules (core_state.h), made
// by initRenderCore and deleted by releaseRenderCore. Every part of the render core
// queues its messages, counts its statistics and changes options through the free functions below, which
// reach the running core's modules and do nothing without one. The forms that take the modules are the work
// itself, for code (and tests) holding modules of their own.

#include "engine/host/base/printf_check.h"
#include "engine/render/core/core_state.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/core/message_queue.h"
#include "engine/render/core/stat_manager.h"

#include <cstdarg>
#include <initializer_list>

// Stores the option; the queue's capacity follows OptMessageQueueSize. A failed shadow-map resize warns into
// the queue.
bool setEngineOption(EngineConfig& config, MessageQueue& queue, int id, float value);

// Queues a message when its level is not above the config's OptLogLevelLimit.
void queueMessageTo(MessageQueue& queue, const EngineConfig& config, int level, const char* format, ...)
    VELMOTH_PRINTF_FORMAT(4, 5);
void queueMessageV(MessageQueue& queue, const EngineConfig& config, int level, const char* format,
                   va_list args) VELMOTH_PRINTF_FORMAT(4, 0);

// Whether a message of this level would be queued now: within the limit, and the queue not full. Messages
// sent for every resource ask first, so that loading thousands of them costs no formatting call once the
// queue is full or the limit is below them.
inline bool messageTaken(const MessageQueue& queue, const EngineConfig& config, int level)
{
    return level <= config.logLevelLimit && queue.getCapacity() > 0 &&
           queue.size() < static_cast<size_t>(queue.getCapacity());
}

// The running core's options, or the defaults without a render core: a reader without a core acts as on the
// options' start values.
const EngineConfig& coreOptions();

// The work behind setOption, getStat, endFrame, popMessage and writeCoreLog, on the running core's modules.
bool setEngineOption(int id, float value);
float getEngineStat(int id, bool reset);
bool endStatFrame();
const char* popCoreMessage(int* level, float* time);
// Writes to "CoreLog.html" in the working folder while the level of setRenderCoreLogLevel is 0 or more.
bool writeCoreLogPage();

// Adds value to a statistic (the renderer's counting); nothing without a render core.
void countStat(int id, float value);

// Queues a message when its level is not above OptLogLevelLimit; nothing without a render core.
void queueMessage(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);
void queueError(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueWarning(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueInfo(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueDebug(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
// queueMessage of the text the pieces make one after the other (MessageQueue::addJoined), for messages sent
// for every resource.
void queueJoined(int level, std::initializer_list<const char*> pieces);

// Whether the running core's options let a message of level into its queue at all (the queue itself may
// still be full): a caller on a path taken thousands of times a load skips the formatting call when not.
inline bool coreLevelQueued(int level)
{
    const EngineConfig* config = coreEngineConfig();
    return coreMessageQueue() != nullptr && config != nullptr && level <= config->logLevelLimit;
}

// messageTaken on the running core's modules; false without a render core.
inline bool coreMessageTaken(int level)
{
    const MessageQueue* queue = coreMessageQueue();
    const EngineConfig* config = coreEngineConfig();
    return queue != nullptr && config != nullptr && messageTaken(*queue, *config, level);
}
