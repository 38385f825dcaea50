#pragma once

// The part of the render core's state that every layer of it reaches: the option store, the message queue,
// the statistics and the host's settings. The render core's object (RenderCore) is built on it and installs
// itself as the running one once its managers exist, so that code of any layer queues messages, counts
// statistics and reads options without naming the layers above. Outside that span the accessors give null
// and the settings are the pending ones.

#include <memory>

class EngineConfig;
class MessageQueue;
class StatManager;

// A GL entry point, and a lookup of one by name.
using GlProc = void (*)();
using GlProcLookup = GlProc (*)(const char* name);

// What the host sets on the render core whether or not one runs (render_api.h): the core log level, the
// shadow level, the engine-log line function and the lookups of GL entry points. A running core holds them;
// while none runs they wait as the pending settings, which a new core takes over and a deleted one hands
// back, so that a value set before the start holds after it and one set while the core ran outlives its
// release.
struct RenderCoreSettings
{
    int coreLogLevel = -1; // the host starts its core log channel at -1
    int shadowLevel = 2;
    void (*engineLog)(int level, const char* text) = nullptr; // without one the lines are dropped
    GlProcLookup windowProcLookup = nullptr; // the window library's, from setWindowProcLookup
    GlProcLookup procLookup = nullptr;       // one put in front of it (setGlProcLookup); null: the window's
};

class CoreModules
{
  public:
    CoreModules(const CoreModules&) = delete;
    CoreModules& operator=(const CoreModules&) = delete;

    // Made before the managers and deleted after them, since the managers queue messages and read options
    // all their lives. Deleted statistics first, then the queue (dropping unwritten messages), then the
    // options.
    std::unique_ptr<EngineConfig> engineConfig;
    std::unique_ptr<MessageQueue> messageQueue;
    std::unique_ptr<StatManager> statManager;
    RenderCoreSettings settings;

  protected:
    // Takes over the pending settings; the destructor hands them back.
    CoreModules();
    ~CoreModules();
};

// The running core's modules; null outside the span in which a render core has installed them. The one
// pointer to the running core: the layers above reach the rest of it from here (renderCore, in api/), and
// every other layer is handed what it uses.
extern CoreModules* gCoreModules;

// The running core's settings, or the pending ones while none runs.
RenderCoreSettings& coreSettings();

inline EngineConfig* coreEngineConfig()
{
    return gCoreModules != nullptr ? gCoreModules->engineConfig.get() : nullptr;
}

inline MessageQueue* coreMessageQueue()
{
    return gCoreModules != nullptr ? gCoreModules->messageQueue.get() : nullptr;
}

inline StatManager* coreStatManager()
{
    return gCoreModules != nullptr ? gCoreModules->statManager.get() : nullptr;
}
