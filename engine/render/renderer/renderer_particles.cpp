// The Emitter type's render function: every queued emitter's particles as quads facing the viewer, expanded
// on the processor into the renderer's scratch arrays, PARTICLE_BATCH_SIZE particles per draw call, and drawn
// through the fixed-function client arrays without a program.

#include "engine/render/core/core_modules.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/renderer/view_axes.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>

namespace
{

const float kDegreesToRadians = 0.017453292f;

bool batchHasLivingParticle(const EmitterNode& emitter, int first, int count)
{
    for (int i = first; i < first + count; ++i)
        if (emitter.particles[static_cast<size_t>(i)].life > 0.0f)
            return true;
    return false;
}

// Slots first to first + count - 1 into the scratch arrays, then one draw call.
void drawBatch(Renderer& renderer, const EmitterNode& emitter, int first, int count,
               const float (&corners)[4][2], const Vec3& right, const Vec3& up)
{
    for (int q = 0; q < count; ++q)
    {
        const size_t slot = static_cast<size_t>(first + q);
        const Vec4& color = emitter.colors[slot];
        const Vec3& position = emitter.positions[slot];
        const float size = emitter.sizesAndRotations[slot * 2];
        const float rotation = emitter.sizesAndRotations[slot * 2 + 1] * kDegreesToRadians;
        const float sn = std::sin(rotation) * size;
        const float cs = std::cos(rotation) * size;
        for (int k = 0; k < 4; ++k)
        {
            const size_t vertex = static_cast<size_t>(q * 4 + k);
            float* c = &renderer.particleColors[vertex * 4];
            c[0] = color.x;
            c[1] = color.y;
            c[2] = color.z;
            c[3] = color.w;
            const float x = corners[k][0] * cs - corners[k][1] * sn;
            const float y = corners[k][1] * cs + corners[k][0] * sn;
            renderer.particlePositions[vertex] = position + right * x + up * y;
        }
    }
    glDrawArrays(GL_QUADS, 0, 4 * count);
    countStat(StatDrawCalls, 1.0f);
    countStat(StatTriangles, 2.0f * static_cast<float>(count));
}

} // namespace

void renderEmitterNodes(SceneRenderServices& renderer, const char* context, const char* className,
                        bool debugView, const Frustum& frustum, const Frustum* secondFrustum, int order,
                        int occlusionSet)
{
    // Only the renderer runs the types' render functions, and it hands itself.
    static_cast<Renderer&>(renderer).drawEmitters(context, className, debugView, frustum, secondFrustum,
                                                  order, occlusionSet);
}

void Renderer::enableParticleArrays()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, particlePositions.data());
    glColorPointer(4, GL_FLOAT, 0, particleColors.data());
    glTexCoordPointer(2, GL_FLOAT, 0, particleTexCoords.data());
}

void Renderer::disableParticleArrays()
{
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

void Renderer::drawEmitters(const char* context, const char* className, bool debugView,
                            const Frustum& frustum, const Frustum*, int, int occlusionSet)
{
    if (debugView)
        return;
    setMaterial(nullptr, nullptr, false);
    // The quads face the view the calling pass set up: the camera's, or in the shadow pass the light's.
    const ViewAxes axes = currentViewAxes();
    releaseVertexBuffers();
    // The matrices stay the pass's own: the shadow pass draws each split with the light's view and that
    // split's projection, which the camera's matrices would replace.
    enableParticleArrays();
    for (const RenderQueueItem& item : sceneManager.renderQueue())
    {
        if (item.type == EmitterNode::TYPE)
            drawEmitterParticles(*static_cast<EmitterNode*>(item.node), context, className, frustum,
                                 occlusionSet, axes.right, axes.up);
    }
    disableParticleArrays();
}

bool Renderer::drawEmitterParticles(EmitterNode& emitter, const char* context, const char* className,
                                    const Frustum& frustum, int occlusionSet, const Vec3& right,
                                    const Vec3& up)
{
    MaterialResource* material = emitter.materialResource();
    if (emitter.maxCount <= 0 || material == nullptr || !material->isOfClass(className))
        return false;
    const float a = emitter.config.aspect;
    const float corners[4][2] = {{-1.0f, -a}, {1.0f, -a}, {1.0f, a}, {-1.0f, a}};
    bool withQuery = false;
    if (!nodeOcclusionStep(emitter.occlusionQueries, emitter.lastVisibleFrames, emitter.boundingBox, frustum,
                           occlusionSet, withQuery))
        return false;
    // Particles never use a program: the context gives only its render state and the material its textures.
    if (!setMaterial(material, context, true))
        return false;
    const unsigned query = withQuery ? emitter.occlusionQueries[static_cast<size_t>(occlusionSet)] : 0;
    if (withQuery)
        device.beginSampleQuery(query);
    bool ranToEnd = true;
    const int fullBatches = emitter.maxCount / PARTICLE_BATCH_SIZE;
    const int rest = emitter.maxCount % PARTICLE_BATCH_SIZE;
    for (int b = 0; b < fullBatches; ++b)
    {
        const int first = b * PARTICLE_BATCH_SIZE;
        if (batchHasLivingParticle(emitter, first, PARTICLE_BATCH_SIZE))
            drawBatch(*this, emitter, first, PARTICLE_BATCH_SIZE, corners, right, up);
    }
    if (rest > 0)
    {
        const int first = fullBatches * PARTICLE_BATCH_SIZE;
        if (batchHasLivingParticle(emitter, first, rest))
            drawBatch(*this, emitter, first, rest, corners, right, up);
        else
            ranToEnd = false;
    }
    if (withQuery)
        device.endSampleQuery(query);
    return ranToEnd;
}
