// One line per kind that has a handler class: the World asks here for the object of every kind it registers.

#include "engine/world/handlers/built_in_kinds.h"

#include "engine/world/handlers/script_kind.h"

std::unique_ptr<ComponentType> CreateKindObject(World& world, const char* name, uint32_t code)
{
    switch (code)
    {
    case KIND_CODE_SCRIPT:
        return std::unique_ptr<ComponentType>(new ScriptComponentType(world, name));
    default:
        break;
    }
    return std::unique_ptr<ComponentType>(new ComponentType(world, name, code));
}
