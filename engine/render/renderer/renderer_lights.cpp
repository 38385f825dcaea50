// The fixed-function lights of frames below feature level 20: the first eight lights that the camera can see
// become GL_LIGHT0 to GL_LIGHT7; the material binding switches on those that fixedLightMask names.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>

namespace
{

const int kFixedLightCount = 8;
// OpenGL refuses a spot exponent above this (and one that is not a number).
const float kMaxSpotExponent = 128.0f;

} // namespace

void Renderer::setupFixedLights(const CameraNode& camera)
{
    sceneManager.updateQueues(camera.frustum, nullptr, 0, true, false);
    // The queue update brought the scene up to date; a camera that moved since the frame began has a new
    // view, and the lights must be stored in its eye space, not the last frame's.
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(camera.viewMatrix.m);
    fixedLightMask = 0;
    int next = 0;
    for (SceneNode* node : sceneManager.lightQueue())
    {
        if (next >= kFixedLightCount)
            break;
        const LightNode* light = static_cast<const LightNode*>(node);
        if (camera.frustum.cullFrustum(light->frustum()))
            continue;
        fixedLightMask |= 1u << next;
        const GLenum id = GL_LIGHT0 + next;
        ++next;

        const float angle = light->coneAngle;
        const float cutoff = angle < 180.0f ? angle * 0.5f : 180.0f;
        const GLfloat diffuse[4] = {light->colR, light->colG, light->colB, 1.0f};
        GLfloat specular[4] = {light->colR * 1.2f, light->colG * 1.2f, light->colB * 1.2f, 1.2f};
        for (int i = 0; i < 3; ++i)
            if (specular[i] >= 1.0f)
                specular[i] = 1.0f;
        float k = light->intensity * 1.3f;
        if (k < 0.01f)
            k = 0.01f;
        float exponent = -4.6f / std::log(std::cos(cutoff * 0.017453292f));
        if (exponent >= 180.0f)
            exponent = 180.0f;
        const float reach = light->radius * 3.0f;
        const Vec3 position = light->absolute * Vec3(0.0f, 0.0f, 0.0f);
        const Vec3 direction = light->absolute.rotateVector(Vec3(0.0f, 0.0f, -1.0f));
        const GLfloat ambient[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const GLfloat glPosition[4] = {position.x, position.y, position.z, 1.0f};
        const GLfloat glDirection[3] = {direction.x, direction.y, direction.z};

        glLightf(id, GL_SPOT_CUTOFF, cutoff);
        glLightf(id, GL_SPOT_EXPONENT, 8.0f);
        glLightfv(id, GL_DIFFUSE, diffuse);
        glLightfv(id, GL_SPECULAR, specular);
        glLightfv(id, GL_AMBIENT, ambient);
        // An exponent GL would refuse (too large, or not a number for a cut-off of 180) is not sent: the
        // light keeps 8.0, which is what GL would leave in place after raising an error.
        if (exponent >= 0.0f && exponent <= kMaxSpotExponent)
            glLightf(id, GL_SPOT_EXPONENT, exponent);
        glLightf(id, GL_CONSTANT_ATTENUATION, 1.0f / k);
        glLightf(id, GL_LINEAR_ATTENUATION, 0.0f);
        glLightf(id, GL_QUADRATIC_ATTENUATION, 9.0f / (reach * reach));
        glLightfv(id, GL_POSITION, glPosition);
        glLightfv(id, GL_SPOT_DIRECTION, glDirection);
    }
}
