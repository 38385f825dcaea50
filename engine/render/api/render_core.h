#pragma once

// The render core's module objects behind the flat API. Each is created once by initRenderCore and deleted by
// releaseRenderCore; outside that span the pointers are null.

class Renderer;
class ResourceManager;
class SceneManager;

extern ResourceManager* gResourceManager;
extern SceneManager* gSceneManager;
extern Renderer* gRenderer;

// initRenderCore without the OpenGL renderer: every module but the Renderer, and every type registered. The
// API works over resources and nodes; the renderer's functions do nothing. For tools and tests without a GL
// context.
bool initRenderCoreWithoutRenderer();
bool isRenderCoreInitialised();
