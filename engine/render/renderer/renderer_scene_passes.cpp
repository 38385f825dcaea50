// The entry steps of the scene passes that pipeline commands start: the geometry pass, the sorted scene pass,
// the spot pass and the two light loops. Each raises bindStamp, fills the queues and loads the camera's
// matrices; what is drawn comes from the node types' render functions. Every light's pass runs after its
// occlusion test and its shadow map.

#include "engine/render/core/core_modules.h"
#include "engine/render/core/core_state.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>
#include <cstring>

namespace
{

bool coversWholeOutput(const ScreenRect& rect)
{
    return rect.x == 0.0f && rect.y == 0.0f && rect.width == 1.0f && rect.height == 1.0f;
}

int scaled(float fraction, int size)
{
    return static_cast<int>(std::lround(fraction * static_cast<float>(size)));
}

// The steps every light's pass starts with: a new stamp, the light made current, the cull against the
// camera's view, the camera's matrices and the light's rectangle. False for a light outside the view.
bool startLightPass(Renderer& renderer, const CameraNode& camera, LightNode& light, ScreenRect& rect)
{
    ++renderer.bindStamp;
    renderer.currentLight = &light;
    if (camera.frustum.cullFrustum(light.frustum()))
        return false;
    Renderer::loadCameraMatrices(camera);
    rect = light.calcScreenRect(camera.projectionMatrix * camera.viewMatrix);
    return true;
}

// The lights of the camera's view, in queue order. A copy: the loops refill the queues for every light.
std::vector<SceneNode*> lightsOfView(SceneManager& scene, const CameraNode& camera)
{
    scene.updateQueues(camera.frustum, nullptr, 0, true, false);
    return scene.lightQueue();
}

// Counts the pass and takes the shadow map off its unit.
void endLightPass()
{
    countStat(StatLightPasses, 1.0f);
    gl::ActiveTexture(GL_TEXTURE0 + SHADOW_MAP_TEXTURE_UNIT);
    glBindTexture(GL_TEXTURE_2D, 0);
    gl::ActiveTexture(GL_TEXTURE0);
}

} // namespace

void Renderer::drawGeometry(const char* context, const char* className, int order, int occlusionSet)
{
    if (currentCamera == nullptr)
        return;
    // The fog pass only draws while there is fog to draw.
    if (std::strcmp(context, "FOG") == 0 && (fogMode == FOG_NONE || !device.features.shaderPath()))
        return;
    ++bindStamp;
    sceneManager.updateQueues(currentCamera->frustum, nullptr, order, false, true);
    loadCameraMatrices(*currentCamera);
    drawNodeTypes(context, className, false, currentCamera->frustum, nullptr, order, occlusionSet);
}

void Renderer::drawGeometry2(const char* context, const char* className, int order, int occlusionSet)
{
    if (currentCamera == nullptr)
        return;
    ++bindStamp;
    sceneManager.updateQueues(currentCamera->frustum, nullptr, order, false, true);
    loadCameraMatrices(*currentCamera);
    drawSortedRenderables(context, className, false, currentCamera->frustum, nullptr, order, occlusionSet);
}

void Renderer::drawGeometry3(const char* context, const char* className, int order, int occlusionSet)
{
    // Spots are drawn only at the host's shadow level 1.
    if (currentCamera == nullptr || modules.settings.shadowLevel != 1)
        return;
    ++bindStamp;
    sceneManager.updateQueues(currentCamera->frustum, nullptr, order, false, true);
    loadCameraMatrices(*currentCamera);
    drawSpots(context, className, false, currentCamera->frustum, nullptr, order, occlusionSet);
}

namespace
{

// Runs the pass for every light of the current camera's view that is in the view, passes its occlusion test
// and has its shadow map, then leaves no light current.
template <typename LightPass>
void forEachLightPass(Renderer& renderer, bool noShadows, int occlusionSet, LightPass pass)
{
    if (renderer.currentCamera == nullptr)
        return;
    CameraNode& camera = *renderer.currentCamera;
    for (SceneNode* node : lightsOfView(renderer.sceneManager, camera))
    {
        LightNode& light = *static_cast<LightNode*>(node);
        ScreenRect rect;
        if (!startLightPass(renderer, camera, light, rect) ||
            !renderer.prepareLightPass(light, noShadows, occlusionSet))
            continue;
        pass(camera, light, rect);
    }
    renderer.currentLight = nullptr;
}

// An empty context means each light's own lighting context.
const char* lightContext(const char* context, const LightNode& light)
{
    return context[0] == '\0' ? light.lightingContext.c_str() : context;
}

} // namespace

void Renderer::doForwardLightLoop(const char* context, const char* className, bool noShadows, int order,
                                  int occlusionSet)
{
    forEachLightPass(
        *this, noShadows, occlusionSet,
        [&](CameraNode& camera, LightNode& light, const ScreenRect& rect)
        {
            if (!coversWholeOutput(rect))
            {
                glScissor(scaled(rect.x, device.outputWidth), scaled(rect.y, device.outputHeight),
                          scaled(rect.width, device.outputWidth), scaled(rect.height, device.outputHeight));
                glEnable(GL_SCISSOR_TEST);
            }
            bindShadowTexture(noShadows);
            sceneManager.updateQueues(camera.frustum, &light.frustum(), 0, false, true);
            loadCameraMatrices(camera);
            drawNodeTypes(lightContext(context, light), className, false, camera.frustum, &light.frustum(),
                          order, occlusionSet);
            glDisable(GL_SCISSOR_TEST);
            endLightPass();
        });
}

void Renderer::doDeferredLightLoop(const char* context, bool noShadows, int occlusionSet)
{
    forEachLightPass(*this, noShadows, occlusionSet,
                     [&](CameraNode& camera, LightNode& light, const ScreenRect& rect)
                     {
                         glMatrixMode(GL_PROJECTION);
                         glLoadIdentity();
                         glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
                         glMatrixMode(GL_MODELVIEW);
                         glLoadMatrixf(camera.viewMatrix.m);
                         bindShadowTexture(noShadows);
                         setMaterial(nullptr, nullptr, false);
                         if (!setMaterial(resourceAs<MaterialResource>(light.material.get()),
                                          lightContext(context, light), false))
                             return;
                         glBegin(GL_QUADS);
                         const float xs[4] = {rect.x, rect.x + rect.width, rect.x + rect.width, rect.x};
                         const float ys[4] = {rect.y, rect.y, rect.y + rect.height, rect.y + rect.height};
                         for (int i = 0; i < 4; ++i)
                         {
                             glTexCoord2f(xs[i], ys[i]);
                             glVertex3f(xs[i], ys[i], 1.0f);
                         }
                         glEnd();
                         endLightPass();
                     });
}

void Renderer::drawDebugView()
{
    drawDebugViewPass();
}
