#pragma once

// The render core's state behind the flat API: one object that initRenderCore creates and releaseRenderCore
// destroys, owning the module objects. Outside that span there is none, and the accessors below give null.

#include <memory>
#include <string>
#include <vector>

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

class RenderCore
{
  public:
    // Without a renderer every module but the Renderer exists.
    explicit RenderCore(bool withRenderer);
    ~RenderCore();
    RenderCore(const RenderCore&) = delete;
    RenderCore& operator=(const RenderCore&) = delete;

    // The destructor deletes them in the order scene, resources, renderer.
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ResourceManager> resourceManager;
    std::unique_ptr<SceneManager> sceneManager;
    std::vector<RenderCoreExtension> extensions;
};

// The one pointer to the core's state, read by every module; null outside initRenderCore ...
// releaseRenderCore.
extern RenderCore* gRenderCore;

inline ResourceManager* coreResourceManager()
{
    return gRenderCore != nullptr ? gRenderCore->resourceManager.get() : nullptr;
}

inline SceneManager* coreSceneManager()
{
    return gRenderCore != nullptr ? gRenderCore->sceneManager.get() : nullptr;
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
