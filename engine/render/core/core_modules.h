#pragma once

// The render core's option store, statistics and message queue: one of each, created by initRenderCore and
// deleted by releaseRenderCore. Every part of the render core queues its messages through the functions
// below.

#include "engine/host/base/printf_check.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/core/message_queue.h"
#include "engine/render/core/stat_manager.h"

// Null outside initRenderCore ... releaseRenderCore.
extern EngineConfig* gEngineConfig;
extern MessageQueue* gMessageQueue;
extern StatManager* gStatManager;

// Creates whichever of the three does not exist yet.
void createCoreModules();
// Deletes the statistics, the queue (dropping unwritten messages) and the config, in that order; the core log
// page stays open for the rest of the run.
void releaseCoreModules();

// The work behind setOption, getStat, endFrame, popMessage and writeCoreLog.
bool setEngineOption(int id, float value);
float getEngineStat(int id, bool reset);
bool endStatFrame();
const char* popCoreMessage(int* level, float* time);
// Writes to "CoreLog.html" in the working folder while the level of setRenderCoreLogLevel is 0 or more.
bool writeCoreLogPage();

// Adds value to a statistic (the renderer's counting); nothing before the modules exist.
void countStat(int id, float value);

// Queues a message when its level is not above OptLogLevelLimit; nothing before the modules exist.
void queueMessage(int level, const char* format, ...) VELMOTH_PRINTF_FORMAT(2, 3);
void queueError(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueWarning(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueInfo(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);
void queueDebug(const char* format, ...) VELMOTH_PRINTF_FORMAT(1, 2);

// Whether a message of this level would be queued now: within the limit, and the queue not full. Messages
// sent for every resource ask first, so that loading thousands of them costs no formatting call once the
// queue is full or the limit is below them.
inline bool coreMessageTaken(int level)
{
    return gMessageQueue != nullptr && gEngineConfig != nullptr && level <= gEngineConfig->logLevelLimit &&
           gMessageQueue->getCapacity() > 0 &&
           gMessageQueue->size() < static_cast<size_t>(gMessageQueue->getCapacity());
}
