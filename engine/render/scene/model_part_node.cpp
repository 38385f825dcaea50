#include "engine/render/scene/model_part_node.h"

#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"
#include "engine/render/scene/scene_walk.h"

namespace
{

// The Meshes and Joints below part, through Meshes and Joints only.
void giveModel(SceneNode& part, ModelNode* model)
{
    walkBelow(part,
              [&](SceneNode& node)
              {
                  ModelPartNode* below = asModelPart(&node);
                  if (below != nullptr)
                      below->model = model;
                  return below != nullptr;
              });
}

} // namespace

ModelPartNode* asModelPart(SceneNode* node)
{
    if (node == nullptr || (node->type != MeshNode::TYPE && node->type != JointNode::TYPE))
        return nullptr;
    return static_cast<ModelPartNode*>(node);
}

void ModelPartNode::attachedTo(SceneNode* parent)
{
    // A Mesh or Joint parent holds the first Model above it already (each part takes it as it joins, and a
    // moved part gives it to the parts below), so a chain of Joints made one by one never walks the chain.
    if (const ModelPartNode* above = asModelPart(parent))
    {
        model = above->model;
    }
    else
    {
        model = nullptr;
        for (SceneNode* up = parent; up != nullptr && model == nullptr; up = up->parent)
            model = asModelNode(up);
    }
    giveModel(*this, model);
    if (model != nullptr)
        model->setAnimNodesDirty();
}

void ModelPartNode::detachedFrom(SceneNode*)
{
    if (model != nullptr)
        model->setAnimNodesDirty();
}
