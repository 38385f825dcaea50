// The sorted scene pass: the render queue in its order, Model and Emitter nodes interleaved and the scene's
// billboards drawn between them where their keys fall, so that with "BACK_TO_FRONT" translucent meshes,
// particles and billboards are composited from far to near. Each node is drawn with its type's per-node
// steps; the pass switches the client arrays and buffers between the kinds.

#include "engine/render/core/core_modules.h"
#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/renderer/view_axes.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/emitter_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_manager.h"

#include <cmath>

namespace
{

// Limit for the step after the last node: a remaining billboard with a higher key is still drawn.
const float kLowestFloat = -3.4028235e38f;

bool takesPart(const Billboard& billboard)
{
    return billboard.inScene == 1 || billboard.is3D == 1;
}

// What the pass knows between its nodes.
struct SortedPassState
{
    // Index just past the last billboard drawn; each node resumes the scan here, so none is drawn
    // twice.
    size_t billboardCursor = 0;
    const GeometryResource* currentGeometry = nullptr;
    // Set while an emitter has left its client arrays enabled, which the end of the pass must then
    // undo.
    bool particleArraysOn = false;
    // Set by an emitter, and tells the next model to restore the arrays and bind its geometry
    // afresh.
    bool modelStateLost = false;
};

} // namespace

// Merges two ordered lists: before each queued node it draws the billboards whose keys lie above
// the node's sortKey, then the node itself. The billboard list must already run from high keys to
// low, because the scan stops at the first key that does not exceed the limit.
void Renderer::drawSortedRenderables(const char* context, const char* className, bool, const Frustum& frustum,
                                     const Frustum* secondFrustum, int order, int occlusionSet)
{
    const bool wireframe = wireframeOutsideDebugView();
    if (wireframe)
    {
        glDisable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    }
    const bool shaderPath = device.features.shaderPath();
    const Vec3 viewPoint =
        currentCamera != nullptr ? currentCamera->absolute.getTranslation() : frustum.getOrigin();
    const ModelPass modelPass{context,       className, false,        frustum,
                              secondFrustum, order,     occlusionSet, viewPoint};
    setMaterial(nullptr, nullptr, false);
    if (shaderPath)
        glEnableClientState(GL_VERTEX_ARRAY);

    SortedPassState state;
    const std::vector<RenderQueueItem>& queue = sceneManager.renderQueue();
    // Runs one step past the end, so billboards behind the last node, or all that take part when
    // the queue is empty, still get their turn.
    for (size_t i = 0; i <= queue.size(); ++i)
    {
        const bool last = i == queue.size();
        const float limit = last ? kLowestFloat : queue[i].node->sortKey;
        for (size_t j = state.billboardCursor; j < billboards.size(); ++j)
        {
            const Billboard& billboard = *billboards[j];
            if (!takesPart(billboard))
                continue;
            // Order 20 with depthOffset 5 gives key 2.5: drawn after a node with sortKey 3 and
            // before one with sortKey 2. On a tie the node goes first.
            const float key = (static_cast<float>(billboard.order) + billboard.depthOffset) * 0.1f;
            // NaN would pass the first comparison, so it is tested separately; either way the
            // cursor stays put.
            if (key <= limit || std::isnan(key))
                break;
            state.billboardCursor = j + 1;
            drawSceneBillboard(j);
            // Loaded again so that the next node starts from the camera's matrices, whatever the
            // billboard left behind.
            if (currentCamera != nullptr)
                loadCameraMatrices(*currentCamera);
        }
        if (last)
            break;

        const RenderQueueItem& item = queue[i];
        if (item.type == ModelNode::TYPE)
        {
            if (state.modelStateLost)
            {
                glDisableClientState(GL_COLOR_ARRAY);
                glDisableClientState(GL_TEXTURE_COORD_ARRAY);
                // On the shader path the vertex array stays enabled for the whole pass; otherwise
                // it goes off with the rest.
                if (shaderPath)
                    glEnableClientState(GL_VERTEX_ARRAY);
                else
                    glDisableClientState(GL_VERTEX_ARRAY);
                // With no geometry current the model binds its buffers and its first mesh its attributes.
                state.currentGeometry = nullptr;
                state.particleArraysOn = false;
                state.modelStateLost = false;
            }
            drawModelNode(*static_cast<ModelNode*>(item.node), modelPass, state.currentGeometry);
        }
        else if (item.type == EmitterNode::TYPE)
        {
            state.modelStateLost = true;
            const ViewAxes axes = currentViewAxes();
            releaseVertexBuffers();
            if (currentCamera != nullptr)
                loadCameraMatrices(*currentCamera);
            enableParticleArrays();
            state.particleArraysOn = true;
            // A true result turns the particle arrays off at once; after false they stay on until
            // the next model or the end of the pass.
            if (drawEmitterParticles(*static_cast<EmitterNode*>(item.node), context, className, frustum,
                                     occlusionSet, axes.right, axes.up))
            {
                disableParticleArrays();
                state.particleArraysOn = false;
            }
        }
    }

    releaseVertexBuffers();
    if (wireframe)
    {
        glEnable(GL_CULL_FACE);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }
    // Reached with the flag set only if no model followed the last emitter that left its arrays
    // on.
    if (state.particleArraysOn)
    {
        if (!shaderPath)
            glDisableClientState(GL_VERTEX_ARRAY);
        glDisableClientState(GL_COLOR_ARRAY);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
}
