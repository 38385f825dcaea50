#pragma once

// The render core's state behind the flat API: one object that initRenderCore creates and releaseRenderCore
// destroys, owning the module objects. Outside that span there is none, and the accessors below give null.

#include "engine/render/gl/gl_proc_lookup.h"

#include <memory>
#include <string>
#include <vector>

class EngineConfig;
class MessageQueue;
class RenderDevice;
class Renderer;
class ResourceManager;
class SceneManager;
class StatManager;

// An add-on module of the render core. None is built in; the registry stays as the hook for one.
struct RenderCoreExtension
{
    std::string name;
    bool (*install)();
    void (*release)();
};

// What the host sets on the render core whether or not one runs (render_api.h): the core log level, the
// shadow level, the engine-log line function and the lookups of GL entry points. A running core holds them;
// while none runs they wait as the pending settings, which initRenderCore moves into the new core and
// releaseRenderCore takes back, so that a value set before the start holds after it and one set while the
// core ran outlives its release.
struct RenderCoreSettings
{
    int coreLogLevel = -1; // the host starts its core log channel at -1
    int shadowLevel = 2;
    void (*engineLog)(int level, const char* text) = nullptr; // without one the lines are dropped
    GlProcLookup windowProcLookup = nullptr; // the window library's, from setWindowProcLookup
    GlProcLookup procLookup = nullptr;       // one put in front of it (setGlProcLookup); null: the window's
};

class RenderCore
{
  public:
    // Without a renderer every module but the Renderer exists.
    explicit RenderCore(bool withRenderer);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // The option store, the message queue and the statistics: made before the managers and deleted after
    // them, since the managers queue messages and read options all their lives. Deleted statistics first,
    // then the queue (dropping unwritten messages), then the options.
    std::unique_ptr<EngineConfig> engineConfig;
    std::unique_ptr<MessageQueue> messageQueue;
    std::unique_ptr<StatManager> statManager;
    // The destructor deletes them in the order scene, resources, renderer, device. The device exists
    // with the renderer: the renderer draws through it, and the resources make their GL objects on it.
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<SceneManager> sceneManager;
    std::vector<RenderCoreExtension> extensions;
    RenderCoreSettings settings;
};

// The one pointer to the core's state, read by every module; null outside initRenderCore ...
// releaseRenderCore.
extern RenderCore* gRenderCore;

// The running core's settings, or the pending ones while none runs.
RenderCoreSettings& coreSettings();

inline ResourceManager* coreResourceManager()
{
    return gRenderCore != nullptr ? gRenderCore->resourceManager.get() : nullptr;
}

inline SceneManager* coreSceneManager()
{
    return gRenderCore != nullptr ? gRenderCore->sceneManager.get() : nullptr;
}

inline EngineConfig* coreEngineConfig()
{
    return gRenderCore != nullptr ? gRenderCore->engineConfig.get() : nullptr;
}

inline MessageQueue* coreMessageQueue()
{
    return gRenderCore != nullptr ? gRenderCore->messageQueue.get() : nullptr;
}

inline StatManager* coreStatManager()
{
    return gRenderCore != nullptr ? gRenderCore->statManager.get() : nullptr;
}

// Null also without a renderer.
inline Renderer* coreRenderer()
{
    return gRenderCore != nullptr ? gRenderCore->renderer.get() : nullptr;
}

// initRenderCore without the OpenGL renderer: every module but the Renderer, and every type registered. The
// API works over resources and nodes; the renderer's functions do nothing. For tools and tests without a GL
// context.
bool initRenderCoreWithoutRenderer();
bool isRenderCoreInitialised();
