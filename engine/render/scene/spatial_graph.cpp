/*
 * Keeps the scene's registered nodes in reusable slots and rebuilds a view's queues from them on
 * request. Adding a node stores its slot number in the node, and removal goes by that number. An
 * update first brings the node tree up to date, then scans the slots once, testing renderables
 * against one or two frustums and collecting lights. Last it sorts the render queue by the
 * distance kept in each node.
 */
#include "engine/render/scene/spatial_graph.h"

#include "engine/render/math/frustum.h"
#include "engine/render/scene/scene_node.h"

#include <algorithm>
#include <cmath>

namespace
{

const int LIGHT_TYPE = 5;

// A box without a distance (NaN from a NaN transform) sorts last in either order: NaN compares false with
// everything, which would leave the sort without a consistent order to keep.
float sortDistance(const SceneNode& node)
{
    return std::isnan(node.sortKey) ? INFINITY : node.sortKey;
}

float farthestFirstDistance(const SceneNode& node)
{
    return std::isnan(node.sortKey) ? -INFINITY : node.sortKey;
}

} // namespace

SpatialGraph::SpatialGraph()
{
    lightQueue.reserve(20);
    renderQueue.reserve(500);
}

void SpatialGraph::addNode(SceneNode* node)
{
    if (node == nullptr || (!node->renderable && node->type != LIGHT_TYPE))
        return;
    node->spatialSlot = slots_.insert(node) + 1;
}

// Numbers start at 1, so 0, like a number whose slot is empty, changes nothing.
void SpatialGraph::removeNode(int spatialSlot)
{
    SceneNode* node = spatialSlot > 0 ? slots_.at(spatialSlot - 1) : nullptr;
    if (node == nullptr)
        return;
    lightQueue.clear();
    renderQueue.clear();
    node->spatialSlot = 0;
    slots_.erase(spatialSlot - 1);
}

void SpatialGraph::updateQueues(SceneNode& root, const Frustum& frustum, const Frustum* secondFrustum,
                                int order, bool lights, bool renderables)
{
    // Must come before the scan, which reads the nodes' bounding boxes.
    root.update();
    if (lights)
        lightQueue.clear();
    if (renderables)
        renderQueue.clear();
    for (SceneNode* node : slots_.slots())
    {
        if (node == nullptr || !node->active)
            continue;
        if (renderables && node->renderable)
        {
            // With a second frustum a box is dropped only when both frustums cull it.
            if (!frustum.cullBox(node->boundingBox) &&
                (secondFrustum == nullptr || !secondFrustum->cullBox(node->boundingBox)))
            {
                // The key lives in the node, so it belongs to the latest sorted update that queued
                // it; without an order it keeps its old value.
                if (order != 0)
                    node->sortKey = nearestDistanceToBox(frustum.getOrigin(), node->boundingBox.min,
                                                         node->boundingBox.max);
                renderQueue.push_back(RenderQueueItem{node, node->type});
            }
        }
        else if (lights && node->type == LIGHT_TYPE)
        {
            // Lights are queued without a frustum test.
            lightQueue.push_back(node);
        }
    }
    if (order == ORDER_FRONT_TO_BACK)
        std::sort(renderQueue.begin(), renderQueue.end(),
                  [](const RenderQueueItem& a, const RenderQueueItem& b)
                  { return sortDistance(*a.node) < sortDistance(*b.node); });
    else if (order == ORDER_BACK_TO_FRONT)
        std::sort(renderQueue.begin(), renderQueue.end(),
                  [](const RenderQueueItem& a, const RenderQueueItem& b)
                  { return farthestFirstDistance(*a.node) > farthestFirstDistance(*b.node); });
}
