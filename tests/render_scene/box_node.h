#pragma once

// A drawable test node with a unit box of its own, so that boxes and queues have something to hold. Register
// it with the scene manager under BoxNode::TYPE before use.

#include "engine/render/math/bounding_box.h"
#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class BoxNode : public SceneNode
{
  public:
    static constexpr int TYPE = 40;
    explicit BoxNode(const SceneNodeTemplate& tpl) : SceneNode(tpl), box_(Vec3(-1, -1, -1), Vec3(1, 1, 1))
    {
        renderable = true;
    }
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool)
    {
        return tpl.type == TYPE ? new (pool) BoxNode(tpl) : nullptr;
    }
    const BoundingBox* localBoundingBox() override { return &box_; }

  private:
    BoundingBox box_;
};
