// The proxy handlers: a fresh group under the owner's node at every apply, holding a box per geometry kind.

#include "engine/world/handlers/proxy_kind.h"

#include "engine/world/entity.h"
#include "engine/world/world.h"

namespace
{

const uint32_t KIND_INDEX_GEOMETRY_GRID = 20;
const uint32_t KIND_INDEX_GEOMETRY_SHAPE = 21;
// The grid's box lies flat just below the ground.
const float GRID_BOX_HEIGHT = 0.05f;
const float GRID_BOX_DROP = -0.055f;
const float SHAPE_BOX_DROP = -0.5f;

} // namespace

// node_variable is kept as a pointer, not copied, so the string must outlive the handler.
ProxyKind::ProxyKind(World& world, const char* name, uint32_t kind_code, CoreResource box,
                     const char* node_variable)
    : KindHandler(world, name, kind_code), box_(box), node_variable_(node_variable)
{
}

// The low 16 bits of a component handle are the instance's index within its kind. An absent kind
// or variable leaves the initial 0 standing, so a missing "unit" gives the grid's box no width or
// depth.
float ProxyKind::ReadOtherFloat(uint32_t kind_index, ComponentHandle component, const char* name) const
{
    ComponentType* kind = GetWorld().GetComponentType(kind_index);
    const uint32_t variable = kind != nullptr ? kind->FindVariable(name) : VARIABLE_INDEX_NONE;
    float value = 0.0f;
    // kind is not null inside this branch: a null kind has already given VARIABLE_INDEX_NONE.
    if (variable != VARIABLE_INDEX_NONE)
    {
        kind->GetInstanceValue(component & 0xFFFF, variable, &value, 0);
    }
    return value;
}

void ProxyKind::Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data)
{
    (void)message;
    (void)handle;
    const NodeHandle group = ReadInt(data, node_variable_);
    if (event_kind == EVENT_UNPRESENT)
    {
        if (group != 0)
        {
            removeNode(group);
            // Zero means that no group exists, so a second unpresent or the next apply does not
            // remove the same node twice.
            WriteInt(data, node_variable_, 0);
        }
        return;
    }
    CoreRender* core = GetWorld().GetCore();
    if (core == nullptr || owner.FindComponent(KIND_INDEX_NODE3D, nullptr) == nullptr)
    {
        return;
    }
    if (group != 0)
    {
        // The group is rebuilt rather than updated, so a grid or shape component added or dropped
        // since the last apply is picked up.
        removeNode(group);
    }
    const NodeHandle proxy = addGroupNode(owner.GetNode(), nullptr);
    WriteInt(data, node_variable_, proxy);
    const ResourceHandle box = core->GetCoreResource(box_);
    ComponentHandle grid = COMPONENT_NONE;
    if (owner.FindComponent(KIND_INDEX_GEOMETRY_GRID, &grid) != nullptr)
    {
        const float unit = ReadOtherFloat(KIND_INDEX_GEOMETRY_GRID, grid, "unit");
        const float units_x = ReadOtherFloat(KIND_INDEX_GEOMETRY_GRID, grid, "units_x");
        const float units_z = ReadOtherFloat(KIND_INDEX_GEOMETRY_GRID, grid, "units_z");
        addNodes(proxy, box);
        // Each count is taken as a half extent and doubled: unit 0.5 and units_x 10 give an x
        // scale of 2 * 10 * 0.5 = 10.
        setNodeTransform(proxy, 0, GRID_BOX_DROP, 0, 0, 0, 0, 2 * units_x * unit, GRID_BOX_HEIGHT,
                         2 * units_z * unit);
    }
    ComponentHandle shape = COMPONENT_NONE;
    if (owner.FindComponent(KIND_INDEX_GEOMETRY_SHAPE, &shape) != nullptr)
    {
        addNodes(proxy, box);
        setNodeTransform(proxy, 0, SHAPE_BOX_DROP, 0, 0, 0, 0, 1, 1, 1);
    }
}
