// The renderer functions of the flat API. Without a renderer (a render core started for tools or tests
// without OpenGL) they do nothing.

#include "engine/render/api/handle_checks.h"
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/pipeline_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/scene/camera_node.h"

// Each function here turns flat arguments into a call on the running core's renderer, which
// coreRenderer() looks up afresh each time. Handles are resolved to objects first, so the renderer
// receives a camera node or a material reference and not a raw handle. Queued overlays, the
// overlay transform and the environment are kept by the renderer, not in this layer.
bool render(NodeHandle camera)
{
    SceneNode* node = lookupNode(camera);
    // The type test has to come before the static_cast below, which is valid only for a real
    // CameraNode.
    if (node == nullptr || node->type != CameraNode::TYPE || coreRenderer() == nullptr)
        return false;
    return coreRenderer()->render(static_cast<CameraNode*>(node));
}

void resize(int x, int y, int width, int height, bool recreateTargets)
{
    if (!isRenderCoreInitialised() || coreRenderer() == nullptr)
        return;
    coreRenderer()->setOutputViewport(x, y, width, height);
    // The viewport is set on every call; the pipelines' targets are rebuilt only on request.
    if (!recreateTargets)
        return;
    for (const std::unique_ptr<Resource>& res : coreResourceManager()->resources())
        if (PipelineResource* pipeline = resourceAs<PipelineResource>(res.get()))
            pipeline->recreateRenderTargets();
}

void showOverlay(float x0, float y0, float u0, float v0, float x1, float y1, float u1, float v1, float x2,
                 float y2, float u2, float v2, float x3, float y3, float u3, float v3, float r, float g,
                 float b, float a, ResourceHandle material, int layer)
{
    // A handle that is not a Material ends the call before anything is queued.
    Resource* mat = checkResourceOf<MaterialResource>(material, "Material", "showOverlay");
    if (mat == nullptr || coreRenderer() == nullptr)
        return;
    Overlay overlay;
    overlay.material.set(mat); // held while the overlay is queued
    overlay.layer = layer;
    // Four values per corner, x, y, u, v: corner 2 starts at index 8 with x2.
    const float corners[16] = {x0, y0, u0, v0, x1, y1, u1, v1, x2, y2, u2, v2, x3, y3, u3, v3};
    for (int i = 0; i < 16; ++i)
        overlay.corners[i] = corners[i];
    overlay.color[0] = r;
    overlay.color[1] = g;
    overlay.color[2] = b;
    overlay.color[3] = a;
    coreRenderer()->queueOverlay(overlay);
}

void clearOverlays()
{
    if (coreRenderer() != nullptr)
        coreRenderer()->clearOverlayQueue();
}

void setOverlayTransform(const float* m)
{
    // A null matrix leaves the current transform in place.
    if (coreRenderer() != nullptr && m != nullptr)
        coreRenderer()->setOverlayTransform(m);
}

void setEnvironment(float ambientR, float ambientG, float ambientB, float fogR, float fogG, float fogB,
                    float fogDensity, int fogMode)
{
    if (coreRenderer() != nullptr)
        coreRenderer()->setEnvironment(Vec3(ambientR, ambientG, ambientB), Vec3(fogR, fogG, fogB), fogDensity,
                                       fogMode);
}
