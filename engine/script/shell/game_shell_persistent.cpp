/*
 * Carries chosen variables across a reset of the world's values. SavePersistentValues reads the
 * list of paths from "_Sys" and keeps a typed copy of each variable; after the reset,
 * RestorePersistentValues finds each path again and writes the copy back. Values that could not be
 * kept are marked VALUE_ERROR or have no name, and the restore passes over them.
 */
#include "engine/script/shell/game_shell_persistent.h"

#include "engine/script/machine/script_printer.h"
#include "engine/script/machine/script_types.h"
#include "engine/world/entity.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/world.h"

namespace
{
// Bits 26-30 of a code: the type with the array bit, for attribute and component codes alike.
uint32_t CodeTypeBits(VariableCode code)
{
    return (code >> 26) & 0x1F;
}

const uint32_t ARRAY_OF_STRING = VARIABLE_ARRAY | VARIABLE_STRING;

// Copies one variable into the member that fits its type. The result has a usable type only if the
// path resolves and the type is supported.
PersistentValue Keep(World& world, ScriptPrinter& printer, const EngineString& path)
{
    PersistentValue kept;
    kept.name = path;
    // Stays in place on both failure paths, which is how the restore knows that nothing was kept.
    kept.type = VALUE_ERROR;
    EntityHandle entity = 0;
    VariableCode code = 0;
    world.ResolvePath(path.CStr(), &entity, &code, 0, nullptr);
    if (entity == 0 || code == 0)
    {
        printer.ScriptPrint("Persistent variable (%s) not found", path.CStr());
        return kept;
    }
    switch (CodeTypeBits(code))
    {
    case VARIABLE_INTEGER:
        kept.type = VALUE_INT;
        world.GetEntityValue(entity, code, &kept.integer);
        break;
    case VARIABLE_BOOLEAN:
        kept.type = VALUE_BOOLEAN;
        world.GetEntityValue(entity, code, &kept.boolean);
        break;
    case VARIABLE_FLOAT:
        kept.type = VALUE_FLOAT;
        world.GetEntityValue(entity, code, &kept.number);
        break;
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    {
        // Room for the larger vector; a VECTOR2 fills two elements and only those two are copied
        // on.
        float elements[3] = {};
        world.GetEntityValue(entity, code, elements);
        // There is no vector type among the kept ones: a vector is VALUE_FLOAT with a non-empty
        // vector member.
        kept.type = VALUE_FLOAT;
        kept.vector.assign(elements, elements + (CodeTypeBits(code) == VARIABLE_VECTOR2 ? 2 : 3));
        break;
    }
    case VARIABLE_STRING:
        kept.type = VALUE_STRING;
        world.GetEntityValue(entity, code, &kept.text);
        break;
    default:
        printer.ScriptPrint("Unsupported type of persistent variable (%s)", path.CStr());
        break;
    }
    return kept;
}
} // namespace

std::vector<PersistentValue> SavePersistentValues(World& world, ScriptPrinter& printer)
{
    std::vector<PersistentValue> values;
    Entity* system = world.FindEntityByPath("_Sys");
    const VariableCode list = system != nullptr ? system->FindVariableCode("persistent_vars", 0) : 0;
    // No "_Sys" or no list is normal and gives an empty result without a message.
    if (list == 0)
        return values;
    if (CodeTypeBits(list) != ARRAY_OF_STRING)
    {
        printer.ScriptPrint("persistent_vars is not a proper type.");
        return values;
    }
    const EntityHandle handle = system->GetHandle();
    const uint32_t count = system->GetElementCount(list);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The entity is fetched anew by handle in each round, so no pointer is held across the
        // reads and messages of Keep.
        system = world.GetEntity(handle);
        EngineString path;
        if (system != nullptr)
            system->GetValue(system->GetElementCode(list, i), &path);
        // An empty path still adds an entry, so entry i belongs to array element i.
        values.push_back(path.IsEmpty() ? PersistentValue() : Keep(world, printer, path));
    }
    return values;
}

void RestorePersistentValues(World& world, const std::vector<PersistentValue>& values)
{
    for (const PersistentValue& value : values)
    {
        if (value.name.IsEmpty() || value.type == VALUE_ERROR)
            continue;
        EntityHandle entity = 0;
        VariableCode code = 0;
        // Resolved again by path, since no handle or code is kept from the save; a variable that
        // is gone by now is skipped.
        world.ResolvePath(value.name.CStr(), &entity, &code, 0, nullptr);
        if (entity == 0 || code == 0)
            continue;
        switch (value.type)
        {
        case VALUE_INT:
            world.SetEntityValue(entity, code, &value.integer);
            break;
        case VALUE_BOOLEAN:
            world.SetEntityValue(entity, code, &value.boolean);
            break;
        case VALUE_FLOAT:
            // An empty vector means a plain float; otherwise the 2 or 3 elements are written in
            // one go.
            world.SetEntityValue(entity, code, value.vector.empty() ? &value.number : value.vector.data());
            break;
        case VALUE_STRING:
            world.SetEntityValue(entity, code, &value.text);
            break;
        default:
            break;
        }
    }
}
