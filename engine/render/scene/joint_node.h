#pragma once

// A bone of a Model's skeleton. After its transform is updated it writes its skinning matrix, joint-to-model
// times the geometry's inverse bind matrix, into the Model's skinning rows.

#include "engine/render/core/render_params.h"
#include "engine/render/math/matrix4.h"
#include "engine/render/scene/model_part_node.h"
#include "engine/render/scene/scene_node_template.h"

#include <cstdint>

class ResourceManager;

struct JointNodeTemplate : SceneNodeTemplate
{
    static constexpr int TYPE = 4;

    explicit JointNodeTemplate(const char* name) : SceneNodeTemplate(TYPE, name) {}

    uint32_t jointIndex = 0;
};

class JointNode : public ModelPartNode
{
  public:
    static constexpr int TYPE = 4;

    // A plain template of the type makes joint 0.
    explicit JointNode(const SceneNodeTemplate& tpl);

    static SceneNodeTemplate* parse(const NodeAttributeMap& attributes, ResourceManager& resources);
    static SceneNode* create(const SceneNodeTemplate& tpl, NodePool& pool)
    {
        return tpl.type == TYPE ? new (pool) JointNode(tpl) : nullptr;
    }

    void afterUpdate() override;
    int getParami(int param) override;
    // Only a Model or another Joint can hold a Joint.
    bool acceptsParent(const SceneNode* parent) const override
    {
        return parent != nullptr && (parent->type == 2 || parent->type == TYPE);
    }

    uint32_t jointIndex;
    Matrix4 jointToModel; // from the joint's space to the Model's
};
