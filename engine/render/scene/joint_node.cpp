/*
 * Reads joints from attributes and, at each update, chains their transforms down the skeleton to
 * give the Model one skinning matrix per joint. A child reads its parent's jointToModel, so the
 * parent joint must be updated first.
 */
#include "engine/render/scene/joint_node.h"

#include "engine/render/formats/scene_graph_file.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/scene/model_node.h"

JointNode::JointNode(const SceneNodeTemplate& tpl) : ModelPartNode(tpl)
{
    const JointNodeTemplate* joint = dynamic_cast<const JointNodeTemplate*>(&tpl);
    jointIndex = joint != nullptr ? joint->jointIndex : 0;
}

SceneNodeTemplate* JointNode::parse(const NodeAttributeMap& attributes, ResourceManager&)
{
    formats::JointElement element;
    if (!formats::readJointElement(attributes, element))
        return nullptr;
    JointNodeTemplate* tpl = new JointNodeTemplate("");
    tpl->jointIndex = element.jointIndex;
    return tpl;
}

int JointNode::getParami(int param)
{
    if (param == JOINT_PARAM_INDEX)
        return static_cast<int>(jointIndex);
    return SceneNode::getParami(param);
}

void JointNode::afterUpdate()
{
    const GeometryResource* geometry = model != nullptr ? model->geometry() : nullptr;
    if (geometry == nullptr)
        return;
    // The topmost joint starts the chain with its own relative transform.
    jointToModel = parent != nullptr && parent->type == TYPE
                       ? static_cast<JointNode*>(parent)->jointToModel * relative
                       : relative;
    // Each joint takes three rows, so 30 rows serve joints 0 to 9. An index beyond either array
    // writes nothing, but jointToModel still serves the children.
    if (jointIndex < model->skinningRows().size() / 3 && jointIndex < geometry->jointMatrices.size())
        model->setSkinningMatrix(jointIndex, jointToModel * geometry->jointMatrices[jointIndex]);
}
