#include "engine/render/scene/model_part_node.h"

#include "engine/render/scene/joint_node.h"
#include "engine/render/scene/mesh_node.h"
#include "engine/render/scene/model_node.h"

namespace
{

void giveModel(SceneNode& node, ModelNode* model)
{
    for (SceneNode* child : node.children)
        if (ModelPartNode* part = asModelPart(child))
        {
            part->model = model;
            giveModel(*part, model);
        }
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
    model = nullptr;
    for (SceneNode* up = parent; up != nullptr && model == nullptr; up = up->parent)
        model = asModelNode(up);
    giveModel(*this, model);
    if (model != nullptr)
        model->setAnimNodesDirty();
}

void ModelPartNode::detachedFrom(SceneNode*)
{
    if (model != nullptr)
        model->setAnimNodesDirty();
}
