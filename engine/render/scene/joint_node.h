#pragma once

// A bone of a Model's skeleton. Its skinning is not part of the render core yet: the element's own attributes
// are not read.

#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class JointNode : public SceneNode
{
  public:
    static constexpr int TYPE = 4;

    explicit JointNode(const SceneNodeTemplate& tpl) : SceneNode(tpl) {}

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new SceneNodeTemplate(TYPE, ""); }
    static SceneNode* create(const SceneNodeTemplate& tpl)
    {
        return tpl.type == TYPE ? new JointNode(tpl) : nullptr;
    }

    // Only a Model or another Joint can hold a Joint.
    bool acceptsParent(const SceneNode* parent) const override
    {
        return parent != nullptr && (parent->type == 2 || parent->type == TYPE);
    }

    // Set once a caller placed the node itself: its Model's animation leaves it alone.
    bool ignoreAnimation = false;

  protected:
    void transformSetByCaller() override { ignoreAnimation = true; }
};
