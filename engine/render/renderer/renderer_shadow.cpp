// The shadow map: its target, the blank map of lights without shadows, its sampler state, and the depth pass
// that renders one light's casters into it as up to four parallel splits of the camera's view, each with the
// light's projection cropped to what the split holds.

#include "engine/render/renderer/renderer.h"

#include "engine/render/core/core_modules.h"
#include "engine/render/core/engine_config.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/scene_manager.h"

#include <algorithm>
#include <cmath>
#include <vector>

bool Renderer::makeShadowTarget(int width, int height)
{
    if (!device.features.shaderPath() || !device.features.hasFramebufferObject)
        return false;
    GLint previousFramebuffer = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING_EXT, &previousFramebuffer);

    gl::GenFramebuffersEXT(1, &shadowFramebuffer);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFramebuffer);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);

    glGenTextures(1, &shadowTexture);
    glBindTexture(GL_TEXTURE_2D, shadowTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_BYTE,
                 nullptr);
    gl::FramebufferTexture2DEXT(GL_FRAMEBUFFER_EXT, GL_DEPTH_ATTACHMENT_EXT, GL_TEXTURE_2D, shadowTexture, 0);
    GLint depthBits = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    if (depthBits == 16)
        queueWarning("Shadow map precision is limited to 16 bit");
    glBindTexture(GL_TEXTURE_2D, 0);

    const GLenum status = gl::CheckFramebufferStatusEXT(GL_FRAMEBUFFER_EXT);
    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, static_cast<GLuint>(previousFramebuffer));
    return status == GL_FRAMEBUFFER_COMPLETE_EXT;
}

void Renderer::freeShadowTarget()
{
    if (shadowTexture != 0)
        glDeleteTextures(1, &shadowTexture);
    if (shadowFramebuffer != 0 && gl::DeleteFramebuffersEXT != nullptr)
        gl::DeleteFramebuffersEXT(1, &shadowFramebuffer);
    shadowTexture = 0;
    shadowFramebuffer = 0;
}

void Renderer::makeBlankShadowTexture()
{
    blankShadowTexture = 0;
    if (!device.features.shaderPath())
        return;
    const std::vector<float> ones(8 * 8, 1.0f);
    glGenTextures(1, &blankShadowTexture);
    glBindTexture(GL_TEXTURE_2D, blankShadowTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 8, 8, 0, GL_DEPTH_COMPONENT, GL_FLOAT, ones.data());
    glBindTexture(GL_TEXTURE_2D, 0);
}

void Renderer::bindShadowTexture(bool forceBlank)
{
    gl::ActiveTexture(GL_TEXTURE0 + SHADOW_MAP_TEXTURE_UNIT);
    const bool lightHasShadow = currentLight != nullptr && currentLight->shadowMapCount > 0;
    glBindTexture(GL_TEXTURE_2D, !forceBlank && lightHasShadow ? shadowTexture : blankShadowTexture);
    if (device.features.hasAnisotropicFilter)
        glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAX_ANISOTROPY_EXT, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
    const GLfloat white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_R_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    gl::ActiveTexture(GL_TEXTURE0);
}

namespace
{

// The quadrant of each split when a light has more than one, and its offset in texture space.
struct SplitQuadrant
{
    int column;
    int row;
    float offsetX;
    float offsetY;
};

const SplitQuadrant kQuadrants[SHADOW_SPLIT_COUNT] = {
    {0, 0, 0.25f, 0.25f},
    {1, 0, 0.75f, 0.25f},
    {1, 1, 0.75f, 0.75f},
    {0, 1, 0.25f, 0.75f},
};

// The box around everything the render queue holds, Emitters left out: particles never widen a light's
// reach. The point at the origin when nothing is queued.
BoundingBox queuedCasterBox(const SceneManager& scene)
{
    BoundingBox box;
    for (const RenderQueueItem& item : scene.renderQueue())
    {
        if (item.type != EmitterNode::TYPE)
            box.makeUnion(item.node->boundingBox);
    }
    return box;
}

// The post-projective bounds of eight corners under viewProjection, each divided by its |w|.
void projectedBounds(const Matrix4& viewProjection, const Vec3 (&corners)[8], Vec3& low, Vec3& high)
{
    for (int i = 0; i < 8; ++i)
    {
        const Vec4 p = viewProjection * Vec4(corners[i].x, corners[i].y, corners[i].z, 1.0f);
        const float w = std::fabs(p.w);
        const Vec3 q(p.x / w, p.y / w, p.z / w);
        if (i == 0)
        {
            low = q;
            high = q;
            continue;
        }
        low = Vec3(std::min(low.x, q.x), std::min(low.y, q.y), std::min(low.z, q.z));
        high = Vec3(std::max(high.x, q.x), std::max(high.y, q.y), std::max(high.z, q.z));
    }
}

float clampUnit(float v)
{
    return std::max(-1.0f, std::min(1.0f, v));
}

// Maps clip space of one split into its part of the map: x and y into the quadrant. The z row becomes zero:
// the matrices only place a point on the map, and the shaders work out the depth to compare from the w row,
// the point's distance along the light's axis, which is also what the casters store.
Matrix4 textureSpace(float offsetX, float offsetY, float scale)
{
    return MakeTranslation(offsetX, offsetY, 0.0f) * Matrix4::scaling(scale, scale, 0.0f);
}

} // namespace

Matrix4 Renderer::calcCropMatrix(const Frustum& slice, bool* empty)
{
    if (empty != nullptr)
        *empty = true;
    if (currentLight == nullptr || currentCamera == nullptr)
        return Matrix4::identity();
    const LightNode& light = *currentLight;
    sceneManager.updateQueues(slice, nullptr, 0, false, true);
    const BoundingBox casters = queuedCasterBox(sceneManager);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    RenderDevice::setFrustumPerspective(light.coneAngle, 1.0f, currentCamera->nearPlane, light.radius);
    Matrix4 projection;
    glGetFloatv(GL_PROJECTION_MATRIX, projection.m);
    glMatrixMode(GL_MODELVIEW);

    const Matrix4 viewProjection = projection * light.viewMatrix();
    Vec3 sliceCorners[8];
    Vec3 casterCorners[8];
    for (int i = 0; i < 8; ++i)
    {
        sliceCorners[i] = slice.getCorner(i);
        casterCorners[i] = casters.corner(i);
    }
    Vec3 sliceLow;
    Vec3 sliceHigh;
    Vec3 casterLow;
    Vec3 casterHigh;
    projectedBounds(viewProjection, sliceCorners, sliceLow, sliceHigh);
    projectedBounds(viewProjection, casterCorners, casterLow, casterHigh);

    // x and y: where the slice and its casters overlap; z: back to the nearest caster, which may lie in
    // front of the slice and still shade it.
    const Vec3 low(clampUnit(std::max(sliceLow.x, casterLow.x)), clampUnit(std::max(sliceLow.y, casterLow.y)),
                   clampUnit(std::min(sliceLow.z, casterLow.z)));
    const Vec3 high(clampUnit(std::min(sliceHigh.x, casterHigh.x)),
                    clampUnit(std::min(sliceHigh.y, casterHigh.y)),
                    clampUnit(std::min(sliceHigh.z, casterHigh.z)));

    // NaN fails every comparison, so a bound that is not a number also makes the crop empty.
    const bool isEmpty = !(high.x > low.x && high.y > low.y && high.z > low.z);
    if (empty != nullptr)
        *empty = isEmpty;
    if (isEmpty)
        return projection;

    Matrix4 crop;
    const float sx = 2.0f / (high.x - low.x);
    const float sy = 2.0f / (high.y - low.y);
    const float sz = 1.0f / (high.z - low.z);
    crop.m[0] = sx;
    crop.m[5] = sy;
    crop.m[10] = sz;
    crop.m[12] = -0.5f * (high.x + low.x) * sx;
    crop.m[13] = -0.5f * (high.y + low.y) * sy;
    crop.m[14] = -low.z * sz;
    return crop * projection;
}

void Renderer::updateShadowMap()
{
    // Without a map to draw into, the back buffer would receive the depth pass.
    if (!device.features.shaderPath() || currentLight == nullptr || currentCamera == nullptr ||
        shadowFramebuffer == 0)
        return;
    LightNode& light = *currentLight;
    const CameraNode& camera = *currentCamera;
    const int mapSize = options().shadowMapSize;

    gl::BindFramebufferEXT(GL_FRAMEBUFFER_EXT, shadowFramebuffer);
    glViewport(0, 0, mapSize, mapSize);
    device.outputWidth = mapSize;
    device.outputHeight = mapSize;
    glDepthMask(GL_TRUE);
    glClearDepth(1.0);
    glClear(GL_DEPTH_BUFFER_BIT);

    // The depth range the light's casters span along the camera's view direction.
    sceneManager.updateQueues(light.frustum(), nullptr, 0, false, true);
    const BoundingBox reach = queuedCasterBox(sceneManager);
    float maxDist = 0.0f;
    for (int i = 0; i < 8; ++i)
        maxDist = std::max(maxDist, -(camera.viewMatrix * reach.corner(i)).z);
    const float nearDist = camera.nearPlane;
    const float farDist = std::max(nearDist + 1.0f, maxDist);

    const int splits = std::max(1, std::min(light.shadowMapCount, SHADOW_SPLIT_COUNT));
    const float lambda = light.shadowSplitLambda;
    splitDistances[0] = nearDist;
    splitDistances[splits] = farDist;
    for (int i = 1; i < splits; ++i)
    {
        const float f = static_cast<float>(i) / static_cast<float>(splits);
        splitDistances[i] = lambda * nearDist * std::pow(farDist / nearDist, f) +
                            (1.0f - lambda) * (nearDist + (farDist - nearDist) * f);
    }

    glEnable(GL_DEPTH_TEST);
    const int half = mapSize / 2;
    for (int i = 0; i < splits; ++i)
    {
        Frustum slice;
        if (camera.orthographic)
        {
            slice.buildBoxFrustum(camera.absolute, camera.leftPlane, camera.rightPlane, camera.bottomPlane,
                                  camera.topPlane, -splitDistances[i], -splitDistances[i + 1]);
        }
        else
        {
            const float k = splitDistances[i] / nearDist;
            slice.buildViewFrustum(camera.absolute, camera.leftPlane * k, camera.rightPlane * k,
                                   camera.bottomPlane * k, camera.topPlane * k, splitDistances[i],
                                   splitDistances[i + 1]);
        }
        bool emptyCrop = false;
        const Matrix4 crop = calcCropMatrix(slice, &emptyCrop);
        splitMatrices[i] = crop * light.viewMatrix();
        // An empty crop holds no caster that could shade the slice: its part of the map stays cleared.
        if (emptyCrop)
            continue;
        Frustum cropped;
        cropped.buildFromMatrices(light.viewMatrix(), crop);
        sceneManager.updateQueues(cropped, nullptr, 0, false, true);

        if (splits > 1)
            glViewport(kQuadrants[i].column * half, kQuadrants[i].row * half, half, half);
        else
            glViewport(0, 0, mapSize, mapSize);
        // Set for every split: the render functions of other node kinds may load other matrices.
        glMatrixMode(GL_PROJECTION);
        glLoadMatrixf(crop.m);
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(light.viewMatrix().m);
        drawNodeTypes(light.shadowContext.c_str(), "", false, light.frustum(), nullptr, 0, -1);
    }

    if (splits > 1)
    {
        for (int k = 0; k < SHADOW_SPLIT_COUNT; ++k)
            splitMatrices[k] =
                textureSpace(kQuadrants[k].offsetX, kQuadrants[k].offsetY, 0.25f) * splitMatrices[k];
    }
    else
    {
        splitMatrices[0] = textureSpace(0.5f, 0.5f, 0.5f) * splitMatrices[0];
    }

    glMatrixMode(GL_MODELVIEW);
    glCullFace(GL_BACK);
    device.bindRenderSurface(device.currentSurface);
}
