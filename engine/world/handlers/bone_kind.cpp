// The Bone kind: the joint found by name below the Model's node of the owner or its nearest ancestor.

#include "engine/world/handlers/bone_kind.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

#include <cstring>

namespace
{

const uint32_t KIND_INDEX_MODEL = 17;
const int NODE_TYPE_JOINT = 4;

// The "@render_node" of the Model of the entity or of its nearest ancestor with one; false when none has a
// Model.
bool FindModelNode(World& world, Entity* entity, NodeHandle* node)
{
    ComponentType* models = world.GetComponentType(KIND_INDEX_MODEL);
    // The step limit guards against a corrupt parent chain.
    for (uint32_t steps = 0; entity != nullptr && models != nullptr && steps <= 0xFFFF;
         entity = entity->GetParent(), ++steps)
    {
        ComponentHandle model = COMPONENT_NONE;
        if (entity->FindComponent(KIND_INDEX_MODEL, &model) != nullptr)
        {
            int32_t value = 0;
            models->GetInstanceValue(model & 0xFFFF, models->FindVariable("@render_node"), &value, 0);
            *node = value;
            return true;
        }
    }
    return false;
}

} // namespace

void BoneKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    World& world = GetWorld();
    NodeHandle joint = ReadInt(data, "@render_node");
    if (event_kind == EVENT_UNPRESENT)
    {
        if (joint != 0)
        {
            Entity* parent = owner.GetParent();
            if (parent != nullptr && parent->GetNode() != 0)
            {
                relocateNode(owner.GetNode(), parent->GetNode());
            }
            WriteInt(data, "@render_node", 0);
        }
        return;
    }
    const EngineString bone = ReadText(data, "bone");
    if (bone.IsEmpty())
    {
        WriteInt(data, "@render_node", 0);
        return;
    }
    NodeHandle model_node = 0;
    if (!FindModelNode(world, &owner, &model_node))
    {
        return;
    }
    const char* current = joint != 0 ? getNodeName(joint) : nullptr;
    if ((current == nullptr || std::strcmp(current, bone.CStr()) != 0) && model_node != 0 &&
        findNodes(model_node, bone.CStr(), NODE_TYPE_JOINT) > 0)
    {
        joint = getNodeFindResult(0);
        WriteInt(data, "@render_node", joint);
    }
    if (joint != 0 && getNodeParent(owner.GetNode()) != joint)
    {
        relocateNode(owner.GetNode(), joint);
    }
}
