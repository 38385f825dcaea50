#pragma once

// The drawable and light nodes of the scene, from which each view takes its light queue and its culled,
// sorted render queue. Groups, joints and cameras never enter, so queue updates do not walk them.

#include "engine/render/scene/slot_list.h"

#include <vector>

class Frustum;
class SceneNode;

struct RenderQueueItem
{
    SceneNode* node;
    int type; // the node's type when it was queued
};

class SpatialGraph
{
  public:
    static constexpr int ORDER_FRONT_TO_BACK = 1;
    static constexpr int ORDER_BACK_TO_FRONT = 2;

    SpatialGraph();

    // Only renderable nodes and lights enter; the node's spatialSlot is set.
    void addNode(SceneNode* node);
    // Also empties both queues: they may hold the node.
    void removeNode(int spatialSlot);
    void updateQueues(SceneNode& root, const Frustum& frustum, const Frustum* secondFrustum, int order,
                      bool lights, bool renderables);

    std::vector<SceneNode*> lightQueue;
    std::vector<RenderQueueItem> renderQueue;

  private:
    SlotList<SceneNode> slots_;
};
