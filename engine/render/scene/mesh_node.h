#pragma once

// A batch of a Model's geometry. Its drawing data is not part of the render core yet: the element's own
// attributes are not read.

#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class MeshNode : public SceneNode
{
  public:
    static constexpr int TYPE = 3;

    explicit MeshNode(const SceneNodeTemplate& tpl) : SceneNode(tpl) {}

    static SceneNodeTemplate* parse(const NodeAttributeMap&) { return new SceneNodeTemplate(TYPE, ""); }
    static SceneNode* create(const SceneNodeTemplate& tpl)
    {
        return tpl.type == TYPE ? new MeshNode(tpl) : nullptr;
    }

    // Only a Model, a Mesh or a Joint can hold a Mesh.
    bool acceptsParent(const SceneNode* parent) const override
    {
        return parent != nullptr && (parent->type == 2 || parent->type == TYPE || parent->type == 4);
    }

    // Set once a caller placed the node itself: its Model's animation leaves it alone.
    bool ignoreAnimation = false;

  protected:
    void transformSetByCaller() override { ignoreAnimation = true; }
};
