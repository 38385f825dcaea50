#include "engine/render/core/core_state.h"

#include "engine/render/core/engine_config.h"
#include "engine/render/core/message_queue.h"
#include "engine/render/core/stat_manager.h"

#include <utility>

CoreModules* gCoreModules = nullptr;

namespace
{

// The settings the host made while no core ran; a new core takes them over.
RenderCoreSettings& pendingSettings()
{
    static RenderCoreSettings pending;
    return pending;
}

} // namespace

CoreModules::CoreModules() : settings(std::exchange(pendingSettings(), RenderCoreSettings()))
{
    // The option store, the message queue and the statistics come as one set, before the managers that
    // queue messages.
    engineConfig.reset(new EngineConfig());
    messageQueue.reset(new MessageQueue());
    messageQueue->setCapacity(engineConfig->messageQueueSize);
    statManager.reset(new StatManager());
}

CoreModules::~CoreModules()
{
    // What the host set lasts beyond this core, into the next.
    pendingSettings() = settings;
}

RenderCoreSettings& coreSettings()
{
    return gCoreModules != nullptr ? gCoreModules->settings : pendingSettings();
}
