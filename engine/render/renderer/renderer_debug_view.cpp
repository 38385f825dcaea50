// The debug view: the camera's scene drawn as wire frames on the back buffer instead of through its
// pipeline, with the boxes of the queued nodes, each light's volume (a cone, or a box for lights of 180
// degrees and more) and, blended on top, the part of the screen each visible light covers.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>

namespace
{

const double kPi = 3.14159265358979323846;

// Expects the camera matrices on the stacks. The cone is built in the light's own space, with its
// tip at the origin and opening along negative z, while the box is given in world space.
void drawLightVolume(Renderer& renderer, const LightNode& light)
{
    if (light.coneAngle < 180.0f)
    {
        glPushMatrix();
        glMultMatrixf(light.absolute.m);
        // coneAngle is the full angle in degrees, so dividing by 360 yields half of it in radians:
        // 90 degrees and radius 10 give tan 45, a rim of 10.
        const double rim = std::tan(light.coneAngle * kPi / 360.0) * light.radius;
        glBegin(GL_TRIANGLE_FAN);
        glVertex3f(0.0f, 0.0f, 0.0f);
        // Steps of a sixteenth of pi make 32 segments; k = 32 and k = 0 meet at the same point and
        // close the rim.
        for (int k = 32; k >= 0; --k)
            glVertex3f(static_cast<float>(std::sin(k * kPi / 16.0) * rim),
                       static_cast<float>(std::cos(k * kPi / 16.0) * rim), -light.radius);
        glEnd();
        glPopMatrix();
        return;
    }
    // A radius of 10 gives a box 20 units wide, centred on the light.
    const Vec3 reach(light.radius, light.radius, light.radius);
    renderer.drawBoxOutline(light.position() - reach, light.position() + reach, false);
}

} // namespace

void Renderer::drawDebugViewPass()
{
    if (currentCamera == nullptr)
        return;
    const CameraNode& camera = *currentCamera;
    device.bindRenderSurface(nullptr);
    setMaterial(nullptr, nullptr, false);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glDisable(GL_CULL_FACE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Fills the render and light queues for this camera, so it must run before they are read
    // below.
    sceneManager.updateQueues(camera.frustum, nullptr, 0, true, true);
    loadCameraMatrices(camera);
    glColor4f(0.5f, 0.75f, 1.0f, 1.0f);
    drawNodeTypes("", "", true, camera.frustum, nullptr, 0, -1);

    setMaterial(nullptr, nullptr, false);
    useShaderVariant(&colorShader, false);
    // Box corners are already in world space, so the world matrix must be identity.
    if (device.features.shaderPath() && colorShader.worldMatLoc >= 0)
        gl::UniformMatrix4fv(colorShader.worldMatLoc, 1, GL_FALSE, Matrix4::identity().m);

    const std::vector<RenderQueueItem>& renderables = sceneManager.renderQueue();
    const std::vector<SceneNode*>& lights = sceneManager.lightQueue();
    glColor4f(0.4f, 0.4f, 0.4f, 1.0f);
    for (const RenderQueueItem& item : renderables)
        drawBoxOutline(item.node->boundingBox.min, item.node->boundingBox.max, false);

    glColor4f(1.0f, 1.0f, 0.0f, 0.25f);
    glLineWidth(2.0f);
    for (SceneNode* node : lights)
        drawLightVolume(*this, *static_cast<LightNode*>(node));

    glLineWidth(1.0f);
    // The scene and volumes needed line mode; the light rectangles are filled and blended, so
    // overlapping lights look brighter.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 0.25f);
    const Matrix4 viewProjection = camera.projectionMatrix * camera.viewMatrix;
    for (SceneNode* node : lights)
    {
        const LightNode& light = *static_cast<LightNode*>(node);
        // Lights whose frustum misses the camera's get no rectangle.
        if (camera.frustum.cullFrustum(light.frustum()))
            continue;
        const ScreenRect rect = light.calcScreenRect(viewProjection);
        // Screen rectangles are fractions of the viewport: x 0.25 with width 0.5 covers its middle
        // half. The camera matrices are lost here, so world-space drawing has to come earlier.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0.0, 1.0, 0.0, 1.0, -1.0, 1.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glBegin(GL_QUADS);
        glVertex3f(rect.x, rect.y, 1.0f);
        glVertex3f(rect.x + rect.width, rect.y, 1.0f);
        glVertex3f(rect.x + rect.width, rect.y + rect.height, 1.0f);
        glVertex3f(rect.x, rect.y + rect.height, 1.0f);
        glEnd();
    }
    glEnable(GL_CULL_FACE);
    glDisable(GL_BLEND);
}
