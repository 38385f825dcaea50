/*
 * Reads and writes named entity variables through one gate, which resolves the name to a variable
 * code and hands the entity on when the variable's type suits the caller. The fixed-type functions
 * go through the Read and Write templates, which demand an exact type, while the text functions
 * accept three types and convert an entity id to and from its path. A false result means the
 * entity was neither asked for a value nor given one.
 */
#include "engine/script/input/typed_entity_variables.h"

#include "engine/world/entity.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

namespace
{
namespace vc = variable_code;

// A component code carries its type in its own bits, whereas any other code is looked up as an
// attribute. The array flag stays in the result, so an array of integers does not compare equal to
// VARIABLE_INTEGER and is refused.
uint32_t TypeOfCode(VariableCode code)
{
    if (vc::IsComponent(code))
        return vc::ComponentTypeBits(code) | (vc::IsArray(code) ? VARIABLE_ARRAY : 0u);
    return vc::AttributeType(code);
}

bool IsTextType(uint32_t type)
{
    return type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID || type == VARIABLE_ENTITY_ID;
}

// The entity whose variable of that name has a type the caller takes, with the variable's code and type;
// null when there is none.
Entity* Resolve(World& world, EntityHandle handle, const char* name, bool (*takes)(uint32_t),
                VariableCode* code, uint32_t* type = nullptr)
{
    *code = 0;
    Entity* entity = world.GetEntity(handle);
    if (entity == nullptr || name == nullptr || *name == '\0')
        return nullptr;
    int status = RESOLVE_NOT_FOUND;
    *code = entity->ResolveVariablePath(name, 0, 0, nullptr, &status);
    const uint32_t found = TypeOfCode(*code);
    if (type != nullptr)
        *type = found;
    // The type is worked out even after a failed lookup, so the code and the status are tested
    // before the type is offered to the caller's predicate.
    return *code != 0 && status == RESOLVE_OK && takes(found) ? entity : nullptr;
}

template <uint32_t TYPE> bool Is(uint32_t type)
{
    return type == TYPE;
}

// Reads or writes the value when the variable has exactly that type.
template <uint32_t TYPE> bool Read(World& world, EntityHandle handle, const char* name, void* out)
{
    VariableCode code = 0;
    Entity* entity = Resolve(world, handle, name, Is<TYPE>, &code);
    if (entity != nullptr)
        entity->GetValue(code, out);
    return entity != nullptr;
}

template <uint32_t TYPE> bool Write(World& world, EntityHandle handle, const char* name, const void* value)
{
    VariableCode code = 0;
    Entity* entity = Resolve(world, handle, name, Is<TYPE>, &code);
    if (entity != nullptr)
        entity->SetValue(code, value);
    return entity != nullptr;
}
} // namespace

bool ReadTextVariable(World& world, EntityHandle handle, const char* name, EngineString* out)
{
    VariableCode code = 0;
    uint32_t type = 0;
    Entity* entity = Resolve(world, handle, name, IsTextType, &code, &type);
    if (entity == nullptr)
        return false;
    if (type == VARIABLE_ENTITY_ID)
    {
        // The entity fills the whole id, so it needs a buffer of that type; the caller gets just
        // the path.
        EntityIdValue id;
        entity->GetValue(code, &id);
        *out = id.path;
    }
    else
    {
        entity->GetValue(code, out);
    }
    return true;
}

bool ReadIntVariable(World& world, EntityHandle handle, const char* name, int32_t* out)
{
    return Read<VARIABLE_INTEGER>(world, handle, name, out);
}

bool ReadVector2Variable(World& world, EntityHandle handle, const char* name, float out[2])
{
    return Read<VARIABLE_VECTOR2>(world, handle, name, out);
}

bool WriteTextVariable(World& world, EntityHandle handle, const char* name, const char* text)
{
    VariableCode code = 0;
    uint32_t type = 0;
    Entity* entity = Resolve(world, handle, name, IsTextType, &code, &type);
    if (entity == nullptr)
        return false;
    // A null text is written as an empty string.
    const EngineString value(text ? text : "");
    if (type == VARIABLE_ENTITY_ID)
    {
        EntityIdValue id;
        id.path = value;
        // The handle is looked up from the new path so that the two agree. A path that names no
        // entity is still stored, with handle 0.
        const Entity* found = world.FindEntityByPath(value.CStr());
        id.handle = found ? found->GetHandle() : 0;
        entity->SetValue(code, &id);
    }
    else
    {
        entity->SetValue(code, &value);
    }
    return true;
}

bool WriteIntVariable(World& world, EntityHandle handle, const char* name, int32_t value)
{
    return Write<VARIABLE_INTEGER>(world, handle, name, &value);
}

bool WriteBoolVariable(World& world, EntityHandle handle, const char* name, bool value)
{
    // SetValue takes an untyped pointer, so the flag is passed as one byte holding exactly 0 or 1,
    // whatever the size of bool.
    const uint8_t flag = value ? 1 : 0;
    return Write<VARIABLE_BOOLEAN>(world, handle, name, &flag);
}

bool WriteVector2Variable(World& world, EntityHandle handle, const char* name, const float value[2])
{
    return Write<VARIABLE_VECTOR2>(world, handle, name, value);
}
