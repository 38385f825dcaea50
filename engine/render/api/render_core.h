#pragma once

// The render core's state behind the flat API: one object that initRenderCore creates and releaseRenderCore
// destroys, owning the module objects. Outside that span there is none, and the layers' accessors give null.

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

// The one owner of the core's state; null outside initRenderCore ... releaseRenderCore. Each layer below the
// renderer reaches the running core's part of its own (coreModules, coreResourceManager, coreSceneManager in
// the layers' headers), which the core sets once it is built and clears as it deletes the parts; the
// renderer is handed its parts when the core builds it.
extern RenderCore* gRenderCore;

// The running core's renderer, for the API over it; null outside the core's span and in a core without one.
Renderer* coreRenderer();

// initRenderCore without the OpenGL renderer: every module but the Renderer, and every type registered. The
// API works over resources and nodes; the renderer's functions do nothing. For tools and tests without a GL
// context.
bool initRenderCoreWithoutRenderer();
bool isRenderCoreInitialised();
