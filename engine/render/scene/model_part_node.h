#pragma once

// What Mesh and Joint nodes share: they live below a Model, tell it when they join or leave its subtree, and
// follow its animation until a caller places them itself.

#include "engine/render/scene/scene_node.h"
#include "engine/render/scene/scene_node_template.h"

class ModelNode;

class ModelPartNode : public SceneNode
{
  public:
    explicit ModelPartNode(const SceneNodeTemplate& tpl) : SceneNode(tpl) {}

    // Finds the first Model above the new parent and gives it to this node and to every Mesh and Joint
    // below it, so that a moved subtree never keeps a Model it left; that Model rebuilds its list.
    void attachedTo(SceneNode* parent) override;
    // The stored Model rebuilds its list; the node keeps the Model until it is attached elsewhere.
    void detachedFrom(SceneNode* parent) override;

    // The Model above, none before the node is attached.
    ModelNode* model = nullptr;
    // Set once a caller placed the node itself: the Model's next animation update leaves it alone.
    bool ignoreAnimation = false;

  protected:
    void transformSetByCaller() override { ignoreAnimation = true; }
};

// The node as a Mesh or Joint, or null.
ModelPartNode* asModelPart(SceneNode* node);
