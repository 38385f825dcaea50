#include "engine/world/component_type.h"
#include "engine/world/entity.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

namespace vc = variable_code;

// Readers that set many values of one kind find each variable by name once and address it by index after.
VariableCode World::MakeVariableCodeAt(ComponentHandle component, uint32_t variable) const
{
    const ComponentType* kind = component == COMPONENT_NONE ? nullptr : GetComponentType(component >> 16);
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(variable) : nullptr;
    const Entity* owner = kind ? kind->GetInstanceOwner(component) : nullptr;
    if (descriptor == nullptr || owner == nullptr || variable >= MAX_KIND_VARIABLES)
    {
        return 0;
    }
    const uint32_t slot = owner->FindComponentSlot(component);
    if (slot > vc::MAX_SLOT)
    {
        return 0;
    }
    const uint32_t type = descriptor->Type();
    return vc::MakeComponent(IsArrayType(type), ElementTypeOf(type), 0, slot, variable, 0);
}
