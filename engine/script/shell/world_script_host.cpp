/*
 * Turns the paths a script gives into an entity handle and a variable code, and moves values
 * between that variable and the script's own types. ReadVariable and WriteVariable both go through
 * ResolveVariable and then choose by TargetType. A path can also be resolved once with
 * ResolveVariableForReads and read repeatedly through ReadResolvedVariable, which ends in the same
 * ReadAt. Code objects take a similar way, from ResolveCodeName to GetCodeObject. Failures come
 * back as 0, an empty result or a negative status.
 */
#include "engine/script/shell/world_script_host.h"

#include "engine/script/machine/script_types.h"
#include "engine/world/entity.h"
#include "engine/world/value_pool.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{
// The type of the value a code names: the whole type word's type, or for an element of an array the
// element type.
uint32_t TargetType(VariableCode code, bool element)
{
    // A component code keeps its array mark apart from its type bits, so the mark is added here as
    // 16. An array of type t gives 16 + t, which matches none of the single-value cases in the
    // switches below, while the mask for an element brings it back to t.
    uint32_t type = variable_code::IsComponent(code)
                        ? variable_code::ComponentTypeBits(code) | (variable_code::IsArray(code) ? 16u : 0u)
                        : variable_code::AttributeType(code);
    return element ? (type & 0xF) : type;
}

bool IsText(int32_t type)
{
    return type == VALUE_STRING || type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING;
}
} // namespace

WorldScriptHost::WorldScriptHost(World& world, std::function<bool()> f12_source)
    : world_(world), f12_source_(std::move(f12_source))
{
}

int WorldScriptHost::LogLevel()
{
    Entity* root = world_.GetRoot();
    if (root == nullptr)
        return 0;
    const VariableCode code = root->FindVariableCode("log_level", 0);
    // GetValue writes straight into an int32_t, so a log_level of any other type counts as 0
    // instead of being read.
    if (code == 0 || TargetType(code, false) != VARIABLE_INTEGER)
        return 0;
    int32_t level = 0;
    root->GetValue(code, &level);
    return level;
}

uint32_t WorldScriptHost::GameTime()
{
    return world_.GetGameTime();
}

ScriptCode WorldScriptHost::GetCodeObject(EntityHandle handle, uint32_t code)
{
    ScriptCode result;
    if (handle == 0 || world_.ResolveEntity(handle) == 0)
        return result;
    Entity* entity = world_.GetEntity(handle);
    if (entity == nullptr)
        return result;
    if (code == 0)
        code = entity->FindVariableCode("_main", 0);
    // Bits 26 to 29 of a code hold its type. Without this check GetValue would fill a
    // ScriptCodeValue from a variable of another type.
    if (code == 0 || ((code >> 26) & 0xF) != VARIABLE_SCRIPT_CODE)
        return result;
    ScriptCodeValue value;
    entity->GetValue(code, &value);
    ValuePool& pool = world_.GetValuePool();
    uint8_t* data = value.code ? pool.BlockData(value.code) : nullptr;
    if (data == nullptr)
        return result;
    // The result points at the pool's own bytes and no copy is made here, so it holds only as long
    // as that block does.
    result.data = data;
    // The bytes the pool holds bound the object, whatever size the value claims.
    result.size = static_cast<uint32_t>(std::min<size_t>(value.size, pool.BlockSize(value.code)));
    return result;
}

EntityHandle WorldScriptHost::ResolveCodeName(const char* name, uint32_t* code)
{
    *code = 0;
    EntityHandle entity = 0;
    VariableCode variable = 0;
    const int status = world_.ResolvePath(name, &entity, &variable, 0, nullptr);
    if (status != RESOLVE_OK || entity == 0)
        return 0;
    // A variable of 0 means that the path named an entity alone. That passes, and GetCodeObject
    // then looks for its "_main".
    if (variable != 0 && ((variable >> 26) & 0xF) != VARIABLE_SCRIPT_CODE)
        return 0;
    // A name whose code object is empty counts as unresolved, and *code stays 0 in that case.
    if (GetCodeObject(entity, variable).IsNull())
        return 0;
    *code = variable;
    return entity;
}

uint32_t WorldScriptHost::NameChanges()
{
    return world_.NameChanges();
}

EngineString WorldScriptHost::EntityPath(EntityHandle entity)
{
    return world_.GetEntityPath(entity);
}

EngineString WorldScriptHost::CodeVariableName(EntityHandle handle, uint32_t code)
{
    // Code 0 stands for "_main" here just as it does in GetCodeObject.
    if (code == 0)
        return "_main";
    Entity* entity = world_.ResolveEntity(handle) ? world_.GetEntity(handle) : nullptr;
    const char* name = entity ? entity->GetVariableName(code) : nullptr;
    return name ? name : "";
}

int WorldScriptHost::ResolveVariable(EntityHandle* entity, uint32_t* code, const char* path, uint32_t index_count,
                                     const uint16_t* indexes)
{
    // Only the low 16 bits hold the number of indexes: 0x00030002 means 2.
    const int count = static_cast<int>(index_count & 0xFFFF);
    int status = RESOLVE_NOT_FOUND;
    // With no entity given, the path is resolved from the world and fills both outputs. Otherwise
    // it is resolved within the given entity, with the incoming *code handed along, and an entity
    // that is gone leaves the status at NOT_FOUND.
    if (*entity == 0)
    {
        status = world_.ResolvePath(path, entity, code, count, indexes);
    }
    else
    {
        Entity* owner = world_.ResolveEntity(*entity) ? world_.GetEntity(*entity) : nullptr;
        if (owner != nullptr)
            *code = owner->ResolveVariablePath(path, *code, count, indexes, &status);
    }
    // A path that resolves to an entity but to no variable is a failure here, and gives -1.
    if (status == RESOLVE_OK && *code != 0)
        return 1;
    return status == RESOLVE_OUT_OF_RANGE ? -3 : -1;
}

int WorldScriptHost::ReadVariable(const char* path, void** value, int32_t* type, uint32_t index_count,
                                  const uint16_t* indexes, EntityHandle* entity, uint32_t* code, bool accept_any)
{
    *value = nullptr;
    // ReadAt takes the requested type from *type, so it is kept here and put back once the path
    // has resolved. Until then *type says ERROR, which is what a failed path leaves behind.
    const int32_t requested = *type;
    *type = VALUE_ERROR;
    const int resolved = ResolveVariable(entity, code, path, index_count, indexes);
    if (resolved != 1)
        return resolved;
    *type = requested;
    return ReadAt(*entity, *code, (index_count & 0xFFFF) != 0, value, type, accept_any);
}

bool WorldScriptHost::ResolveVariableForReads(const char* path, EntityHandle* entity, uint32_t* code)
{
    *entity = 0;
    *code = 0;
    if (ResolveVariable(entity, code, path, 0, nullptr) != 1)
        return false;
    // These are the types that ReadAt turns into a script value, so a later ReadResolvedVariable
    // fails on none of them for want of a conversion, only for a type that does not match the
    // request.
    switch (TargetType(*code, false))
    {
    case VARIABLE_INTEGER:
    case VARIABLE_BOOLEAN:
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
    case VARIABLE_ENTITY_ID:
        return true;
    default:
        return false;
    }
}

int WorldScriptHost::ReadResolvedVariable(EntityHandle entity, uint32_t code, void** value, int32_t* type,
                                          bool accept_any)
{
    return ReadAt(entity, code, false, value, type, accept_any);
}

// A refusal leaves *value null and *type at ERROR, with -2 for a type that does not match and -4
// for a struct.
int WorldScriptHost::ReadAt(EntityHandle entity_handle, uint32_t variable_code, bool indexed, void** value,
                            int32_t* type, bool accept_any)
{
    EntityHandle* entity = &entity_handle;
    uint32_t* code = &variable_code;
    *value = nullptr;
    const int32_t requested = *type;
    *type = VALUE_ERROR;
    const bool any = requested == VALUE_ANY;
    const uint32_t target = TargetType(*code, indexed);
    switch (target)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_BOOLEAN:
    {
        const int32_t wanted = target == VARIABLE_INTEGER ? VALUE_INT : VALUE_BOOLEAN;
        if (requested != wanted && !any)
            return -2;
        *type = wanted;
        // WriteVariable stores a boolean from a single byte, so the buffer is cleared first to
        // keep bytes of an earlier read out of the other three.
        std::memset(value_buffer_, 0, 4);
        world_.GetEntityValue(*entity, *code, value_buffer_);
        break;
    }
    case VARIABLE_FLOAT:
    case VARIABLE_VECTOR2:
    case VARIABLE_VECTOR3:
    case VARIABLE_VECTOR4:
        // Vectors are reported as FLOAT as well, so the type alone does not tell the caller how
        // many floats are meant.
        if (requested != VALUE_FLOAT && !any)
            return -2;
        *type = VALUE_FLOAT;
        world_.GetEntityValue(*entity, *code, value_buffer_);
        break;
    case VARIABLE_STRUCT:
        return -4;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
    case VARIABLE_ENTITY_ID:
    {
        if (requested != VALUE_STRING && !any)
            return -2;
        *type = VALUE_STRING;
        EngineString text;
        if (target == VARIABLE_ENTITY_ID)
        {
            // A script sees an entity id as its path text; the handle stored beside it is not
            // handed out.
            EntityIdValue id;
            world_.GetEntityValue(*entity, *code, &id);
            text = id.path;
        }
        else
        {
            world_.GetEntityValue(*entity, *code, &text);
        }
        // A longer text is cut: the buffer is the only place a read hands out.
        const size_t length = std::min(text.Length(), sizeof(value_buffer_) - 1);
        // With the 2048-byte buffer at most 2047 bytes are copied, so a text of 3000 bytes loses
        // its last 953.
        std::memcpy(value_buffer_, text.CStr(), length);
        value_buffer_[length] = '\0';
        break;
    }
    default:
        // Taken but carrying no script value: the type stays ERROR, for the caller to refuse.
        if (!accept_any)
            return -2;
        break;
    }
    *value = value_buffer_;
    return 1;
}

int WorldScriptHost::WriteVariable(const char* path, const void* value, int32_t type, uint32_t index_count,
                                   const uint16_t* indexes, EntityHandle* entity, uint32_t* code)
{
    const int resolved = ResolveVariable(entity, code, path, index_count, indexes);
    if (resolved != 1)
        return resolved;
    const uint32_t target = TargetType(*code, (index_count & 0xFFFF) != 0);
    switch (target)
    {
    case VARIABLE_INTEGER:
        // A float is refused rather than rounded, although the float case below does take an
        // integer.
        if (type != VALUE_INT)
            return -2;
        world_.SetEntityValue(*entity, *code, value);
        return 1;
    case VARIABLE_BOOLEAN:
    {
        if (type != VALUE_INT && type != VALUE_BOOLEAN)
            return -2;
        // An integer is compared with 0 instead of being narrowed: 256 cut to a byte would become
        // 0, but here it gives 1. A boolean is read as one byte.
        const uint8_t flag = type == VALUE_INT ? (*static_cast<const int32_t*>(value) != 0)
                                               : *static_cast<const uint8_t*>(value);
        world_.SetEntityValue(*entity, *code, &flag);
        return 1;
    }
    case VARIABLE_FLOAT:
    {
        if (type != VALUE_INT && type != VALUE_FLOAT)
            return -2;
        // Integers beyond 2^24 can lose their last digits here: 16777217 is stored as 16777216.
        const float number =
            type == VALUE_INT ? static_cast<float>(*static_cast<const int32_t*>(value)) : *static_cast<const float*>(value);
        world_.SetEntityValue(*entity, *code, &number);
        return 1;
    }
    case VARIABLE_STRUCT:
        return -4;
    case VARIABLE_STRING:
    case VARIABLE_RESOURCE_ID:
    case VARIABLE_ENTITY_ID:
    {
        if (!IsText(type))
            return -2;
        const EngineString text(static_cast<const char*>(value));
        if (target == VARIABLE_ENTITY_ID)
        {
            EntityIdValue id;
            id.path = text;
            // A path that finds no entity is still written, with handle 0, and the write reports
            // success.
            Entity* found = world_.FindEntityByPath(text.CStr());
            id.handle = found ? found->GetHandle() : 0;
            world_.SetEntityValue(*entity, *code, &id);
        }
        else
        {
            world_.SetEntityValue(*entity, *code, &text);
        }
        return 1;
    }
    default:
        // A whole vector takes no single number: its elements are written one by one.
        return -2;
    }
}

EntityHandle WorldScriptHost::FindEntity(const char* path)
{
    Entity* entity = world_.FindEntityByPath(path);
    return entity ? entity->GetHandle() : 0;
}

bool WorldScriptHost::GetEntityFlag(EntityHandle handle, int flag)
{
    Entity* entity = world_.ResolveEntity(handle) ? world_.GetEntity(handle) : nullptr;
    return entity != nullptr && entity->GetFlag(flag);
}

void WorldScriptHost::SetEntityFlag(EntityHandle handle, int flag, bool value)
{
    // A handle that no longer resolves makes this a silent no-op, as it makes GetEntityFlag answer
    // false.
    Entity* entity = world_.ResolveEntity(handle) ? world_.GetEntity(handle) : nullptr;
    if (entity != nullptr)
        entity->SetFlag(flag, value);
}

EngineString WorldScriptHost::GetText(uint32_t id, int column)
{
    return world_.GetText(id, column, nullptr);
}

uint32_t WorldScriptHost::GetTextValue(uint32_t id)
{
    return world_.GetTextValue(id);
}

void WorldScriptHost::StopWorld()
{
    world_.Stop(false);
}
