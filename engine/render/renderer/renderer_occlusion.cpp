// Occlusion queries of lights and drawn nodes (models and emitters). A light is tested at once and its result
// waited for, so that a hidden light costs no shadow map and no pass; a model or emitter is tested against
// the result of the query its set issued in an earlier frame, so that drawing never waits for this frame's
// queries. Each is tested at most once per frame and occlusion set.

#include "engine/render/gl/gl_entry_points.h"
#include "engine/render/gl/gl_extensions.h"
#include "engine/render/math/bounding_box.h"
#include "engine/render/math/frustum.h"
#include "engine/render/renderer/renderer.h"
#include "engine/render/scene/camera_node.h"
#include "engine/render/scene/light_node.h"
#include "engine/render/scene/model_node.h"

namespace
{

// The steps the light and the model tests share for set s: the lists grow to s + 1 entries; a new query is
// made and the node drawn untested; a node tested in this frame already is drawn untested. Otherwise the
// frame is noted and true says a test is due, with the frame noted before (0: never tested).
template <typename Frame>
bool testIsDue(Renderer& renderer, std::vector<unsigned>& queries, std::vector<Frame>& frames, int set,
               Frame& frameBefore)
{
    const size_t index = static_cast<size_t>(set);
    if (queries.size() <= index)
        queries.resize(index + 1, 0);
    if (frames.size() <= index)
        frames.resize(index + 1, 0);
    if (queries[index] == 0)
    {
        queries[index] = renderer.device.newSampleQuery();
        frames[index] = 0;
        return false;
    }
    if (static_cast<unsigned>(frames[index]) == renderer.renderCount)
        return false;
    frameBefore = frames[index];
    frames[index] = static_cast<Frame>(renderer.renderCount);
    return true;
}

} // namespace

void Renderer::drawOcclusionBox(unsigned query, const Vec3& boxMin, const Vec3& boxMax)
{
    setMaterial(nullptr, nullptr, false);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    device.beginSampleQuery(query);
    useShaderVariant(&occlusionShader, false);
    drawBoxFaces(boxMin, boxMax);
    device.endSampleQuery(query);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    setMaterial(nullptr, nullptr, false);
}

bool Renderer::lightPassesOcclusionTest(LightNode& light, int occlusionSet)
{
    if (occlusionSet < 0)
        return true;
    unsigned frameBefore = 0;
    if (!testIsDue(*this, light.occlusionQueries(), light.lastVisibleFrames(), occlusionSet, frameBefore))
        return true;
    const unsigned query = light.occlusionQueries()[static_cast<size_t>(occlusionSet)];
    Vec3 boxMin;
    Vec3 boxMax;
    light.frustum().calcBoundingBox(boxMin, boxMax);
    // A viewer inside the lit volume always sees it lit.
    if (currentCamera == nullptr ||
        nearestDistanceToBox(currentCamera->frustum.getOrigin(), boxMin, boxMax) <= 0.0f)
        return true;
    drawOcclusionBox(query, boxMin, boxMax);
    return device.sampleQueryResult(query) >= 1;
}

bool Renderer::modelOcclusionStep(ModelNode& model, const Frustum& frustum, int occlusionSet, bool& withQuery)
{
    return nodeOcclusionStep(model.occlusionQueries, model.lastVisibleFrames, model.boundingBox, frustum,
                             occlusionSet, withQuery);
}

bool Renderer::nodeOcclusionStep(std::vector<unsigned>& queries, std::vector<int>& frames,
                                 const BoundingBox& box, const Frustum& frustum, int occlusionSet,
                                 bool& withQuery)
{
    withQuery = false;
    if (occlusionSet < 0)
        return true;
    int frameBefore = 0;
    if (!testIsDue(*this, queries, frames, occlusionSet, frameBefore))
        return true;
    const unsigned query = queries[static_cast<size_t>(occlusionSet)];
    // Every test begins the query, so a node never tested before has a query that was never begun: GL has
    // no result for it (asking would be an error), and it counts as no samples.
    const bool begunBefore = frameBefore != 0;
    if (nearestDistanceToBox(frustum.getOrigin(), box.min, box.max) > 0.0f)
    {
        const unsigned samples = begunBefore ? device.sampleQueryResult(query) : 0;
        if (samples < 1)
        {
            drawOcclusionBox(query, box.min, box.max);
            return false;
        }
    }
    withQuery = true;
    return true;
}
