// The Model handler.

#include "engine/world/handlers/model_kind.h"

#include "engine/host/base/name_id.h"
#include "engine/host/services/core_render.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/resource_binding.h"
#include "engine/world/world.h"

namespace
{
}

ResourceHandle BindSceneResource(const CoreRender& core, const EngineString& name, ResourceHandle bound,
                                 int pack_type)
{
    const uint32_t id = HashName(name);
    if (id == 0)
        return core.GetCoreResource(CORE_NO_MODEL);
    if (bound != 0 && getResourceNameHash(bound) == id)
        return bound;
    const ResourceHandle found = core.FindResourceById(id, pack_type);
    if (found == 0)
        return core.GetCoreResource(CORE_NO_MODEL);
    return isResourceReady(found) ? found : core.GetCoreResource(CORE_NOT_LOADED_MODEL);
}

void SceneInstanceKind::RemoveScene(uint8_t* data) const
{
    const NodeHandle node = ReadInt(data, "@render_node");
    // Does nothing without a node, so it may be called repeatedly.
    if (node != 0)
    {
        removeNode(node);
        WriteInt(data, "@render_node", 0);
        WriteInt(data, "@render_resource", 0);
    }
}

void ModelKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    World& world = GetWorld();
    if (event_kind == EVENT_UNPRESENT)
    {
        RemoveScene(data);
        return;
    }
    if (owner.GetNode() == 0 || world.GetCore() == nullptr)
        return;
    // Kept by value, to recognise the entity after the event below has run.
    const EntityHandle entity = owner.GetHandle();
    const ResourceHandle old = ReadInt(data, "@render_resource");
    const ResourceHandle model =
        BindSceneResource(*world.GetCore(), ReadText(data, "model"), old, PACK_TYPE_MODEL);
    WriteInt(data, "@render_resource", model);
    bool replaced = false;
    if (model != old && ReadInt(data, "@render_node") != 0)
    {
        // The subtree hears of the old model's end while it still exists.
        world.SendEntityEvent(&owner, ENTITY_EVENT_UNPRESENT_ANIMATED);
        // Handlers of the event may have moved or destroyed the instance or its entity. The data
        // pointer is therefore fetched again, and the entity's handle must still resolve to itself
        // before anything is written.
        data = GetInstanceData(handle);
        if (data == nullptr || world.ResolveEntity(entity) != entity)
            return;
        removeNode(ReadInt(data, "@render_node"));
        WriteInt(data, "@render_node", 0);
        replaced = true;
    }
    // Reached at the first present, after a removal, and when an earlier attempt gave no node. The
    // resource is read from the instance again, since the event may have changed it.
    if (ReadInt(data, "@render_node") == 0)
    {
        const NodeHandle node = addNodes(owner.GetNode(), ReadInt(data, "@render_resource"));
        WriteInt(data, "@render_node", node);
        if (node != 0)
            setNodeParami(node, MODEL_PARAM_SOFTWARE_SKINNING, 1);
    }
    // Sent only after a swap, once the new nodes exist; the first model of an instance is not
    // announced from here.
    if (replaced)
        world.SendEntityEvent(&owner, ENTITY_EVENT_PRESENT_ANIMATED);
}
