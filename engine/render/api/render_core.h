#pragma once

// The render core's state behind the flat API: one object that initRenderCore creates and releaseRenderCore
// destroys, owning the module objects. Outside that span there is none, and the accessors give null.

#include "engine/render/core/core_state.h"

#include <memory>
#include <string>
#include <vector>

class RenderDevice;
class Renderer;
class ResourceManager;
class SceneManager;

// An add-on module of the render core. None is built in; the registry stays as the hook for one.
struct RenderCoreExtension
{
    std::string name;
    bool (*install)();
    void (*release)();
};

class RenderCore : public CoreModules
{
  public:
    // Without a renderer every module but the Renderer exists.
    explicit RenderCore(bool withRenderer);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // The destructor deletes them in the order scene, resources, renderer, device. The device exists
    // with the renderer: the renderer draws through it, and the resources make their GL objects on it.
    std::unique_ptr<RenderDevice> device;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<SceneManager> sceneManager;
    std::vector<RenderCoreExtension> extensions;
};

// The running core: the core layer's running modules are the core's base, so the one pointer that the
// message, option and statistics functions of every layer read also reaches the parts here. Null outside
// initRenderCore ... releaseRenderCore; the core sets it once it is built and clears it after deleting its
// parts, so that what a manager releases as it goes still queues its messages.
inline RenderCore* renderCore()
{
    // No other class derives from CoreModules, whose constructor is the render core's alone.
    return static_cast<RenderCore*>(gCoreModules);
}

// The running core's managers, for the API over them; null outside the core's span. The layers below reach
// the managers only through what they are handed: a resource its manager, a node its scene manager.
inline ResourceManager* coreResourceManager()
{
    return renderCore() != nullptr ? renderCore()->resourceManager.get() : nullptr;
}

inline SceneManager* coreSceneManager()
{
    return renderCore() != nullptr ? renderCore()->sceneManager.get() : nullptr;
}

// The running core's renderer, for the API over it; null outside the core's span and in a core without one.
Renderer* coreRenderer();

// initRenderCore without the OpenGL renderer: every module but the Renderer, and every type registered. The
// API works over resources and nodes; the renderer's functions do nothing. For tools and tests without a GL
// context.
bool initRenderCoreWithoutRenderer();
bool isRenderCoreInitialised();
