// What the scripts, the build readers, the handlers and the engine host ask of the World: entities by handle
// and path, values and variables, component handles and codes, texts, resources, viewports, keys, layers and
// packs. Every miss gives the neutral value (0, "", false, WORLD_NONE) and reports nothing; only a variable
// named by a caller whose buffer does not fit its values is reported.

#include "engine/world/world.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/texts/text_entry.h"
#include "engine/world/build_value_buffer.h"
#include "engine/world/packed_value.h"
#include "platform/text_case.h"

#include <cstring>
#include <string>

namespace vc = variable_code;

namespace
{

bool IsTextType(uint32_t type)
{
    return type == VARIABLE_STRING || type == VARIABLE_RESOURCE_ID;
}

// Whether the values of a variable of type found go through a buffer made for type expected: the same type,
// or both texts (one EngineString).
bool SharesValueBuffer(uint32_t found, uint32_t expected)
{
    return found == expected || (IsTextType(found) && IsTextType(expected));
}

} // namespace

EngineString World::GetEntityPath(EntityHandle handle) const
{
    return BuildEntityPath(GetEntity(handle));
}

bool World::IsDescendantOf(EntityHandle a, EntityHandle b) const
{
    const Entity* ancestor = GetEntity(b);
    if (ancestor == nullptr)
    {
        return false;
    }
    uint32_t steps = 0;
    for (const Entity* entity = GetEntity(a); entity != nullptr && steps <= 0xFFFF;
         entity = entity->GetParent())
    {
        if (entity == ancestor)
        {
            return true;
        }
        ++steps;
    }
    return false;
}

EntityHandle World::GetParent(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    return entity ? Entity::HandleOf(entity->GetParent()) : 0;
}

EntityHandle World::GetNextSibling(EntityHandle handle) const
{
    const Entity* entity = GetEntity(handle);
    const Entity* parent = entity ? entity->GetParent() : nullptr;
    if (parent == nullptr)
    {
        return 0;
    }
    const uint32_t count = parent->GetChildCount();
    for (uint32_t i = 0; i + 1 < count; ++i)
    {
        if (parent->GetChild(i) == entity)
        {
            return Entity::HandleOf(parent->GetChild(i + 1));
        }
    }
    return 0;
}

int World::ResolvePath(const char* path, EntityHandle* entity, VariableCode* code, int index_count,
                       const uint16_t* indexes)
{
    EntityHandle unused_entity = 0;
    VariableCode unused_code = 0;
    entity = entity ? entity : &unused_entity;
    code = code ? code : &unused_code;
    *entity = 0;
    *code = 0;
    if (path == nullptr || path[0] == '\0' || root_ == nullptr)
    {
        return 1;
    }
    // The dotted steps are looked up on a copy of their own: the caller's text is never written.
    Entity* current = root_.get();
    const char* segment = path;
    const char* p = path;
    for (;; ++p)
    {
        if (*p == '[')
        {
            break;
        }
        if (*p == '.' || *p == '\0')
        {
            const std::string name(segment, p);
            Entity* child = current->FindChild(name.c_str());
            if (child == nullptr)
            {
                break;
            }
            current = child;
            if (*p == '\0')
            {
                *entity = current->GetHandle();
                return index_count > 0 ? 2 : 0;
            }
            segment = p + 1;
        }
    }
    int status = 1;
    *code = current->ResolveVariablePath(segment, 0, index_count, indexes, &status);
    if (status == RESOLVE_OK)
    {
        *entity = current->GetHandle();
    }
    return status;
}

void World::GetEntityValue(EntityHandle handle, VariableCode code, void* value)
{
    Entity* entity = GetEntity(handle);
    if (entity != nullptr)
    {
        entity->GetValue(code, value);
    }
}

void World::SetEntityValue(EntityHandle handle, VariableCode code, const void* value)
{
    Entity* entity = GetEntity(handle);
    if (entity != nullptr)
    {
        entity->SetValue(code, value);
    }
}

void World::SetEntityValue(EntityHandle handle, VariableCode code, EntityIdValue* value)
{
    Entity* entity = GetEntity(handle);
    if (entity != nullptr)
    {
        entity->SetValue(code, value);
    }
}

// The entity and the code of a variable path inside it; status 1 when the handle names no entity.
int World::ResolveVariable(EntityHandle handle, const char* name, Entity** entity, VariableCode* code)
{
    *entity = GetEntity(handle);
    *code = 0;
    if (*entity == nullptr)
    {
        return 1;
    }
    int status = RESOLVE_NOT_FOUND;
    *code = (*entity)->ResolveVariablePath(name, 0, 0, nullptr, &status);
    return status;
}

// The entity and code of a by-name access of a caller whose buffer holds values of type; null when there is
// nothing to read or write. The first variable of the name is the one meant, and one of another type would be
// copied by its own size into or out of that buffer (an EngineString overwritten by a number): it is skipped.
Entity* World::VariableOfType(EntityHandle handle, const char* name, uint32_t type, VariableCode* code,
                              int* status)
{
    Entity* entity = nullptr;
    *status = ResolveVariable(handle, name, &entity, code);
    if (*code == 0)
    {
        return nullptr;
    }
    if (SharesValueBuffer(ValueTypeOfCode(*code), type))
    {
        return entity;
    }
    EngineLog(-1, "Variable %s of %s has type %u, not %u: it is not accessed by that name", name ? name : "",
              BuildEntityPath(entity).CStr(), ValueTypeOfCode(*code), type);
    *status = RESOLVE_NOT_FOUND;
    return nullptr;
}

// Runs access(entity, code) on the variable when VariableOfType finds one; its status.
template <typename Access>
int World::AccessVariableOfType(EntityHandle handle, const char* name, uint32_t type, Access access)
{
    VariableCode code = 0;
    int status = 0;
    if (Entity* entity = VariableOfType(handle, name, type, &code, &status))
    {
        access(*entity, code);
    }
    return status;
}

int World::GetVariable(EntityHandle handle, const char* name, void* out, uint32_t type)
{
    return AccessVariableOfType(handle, name, type,
                                [out](Entity& entity, VariableCode code) { entity.GetValue(code, out); });
}

int World::SetVariable(EntityHandle handle, const char* name, const void* value, uint32_t type)
{
    return AccessVariableOfType(handle, name, type,
                                [value](Entity& entity, VariableCode code) { entity.SetValue(code, value); });
}

int World::GetVariable(EntityHandle handle, const char* name, EngineString* out)
{
    return GetVariable(handle, name, out, VARIABLE_STRING);
}

int World::SetVariable(EntityHandle handle, const char* name, const EngineString* value)
{
    return SetVariable(handle, name, value, VARIABLE_STRING);
}

int World::GetVariable(EntityHandle handle, const char* name, EntityIdValue* out)
{
    return GetVariable(handle, name, out, VARIABLE_ENTITY_ID);
}

int World::SetVariable(EntityHandle handle, const char* name, EntityIdValue* value)
{
    // The entity_id form of Entity::SetValue hands the stored handle back.
    return AccessVariableOfType(handle, name, VARIABLE_ENTITY_ID,
                                [value](Entity& entity, VariableCode code) { entity.SetValue(code, value); });
}

int World::GetVariable(EntityHandle handle, const char* name, void* out)
{
    Entity* entity = nullptr;
    VariableCode code = 0;
    const int status = ResolveVariable(handle, name, &entity, &code);
    if (code != 0)
    {
        entity->GetValue(code, out);
    }
    return status;
}

int World::SetVariable(EntityHandle handle, const char* name, const void* value)
{
    Entity* entity = nullptr;
    VariableCode code = 0;
    const int status = ResolveVariable(handle, name, &entity, &code);
    if (code != 0)
    {
        entity->SetValue(code, value);
    }
    return status;
}

uint32_t World::GetAttributeCount(EntityHandle handle, VariableCode code)
{
    Entity* entity = GetEntity(handle);
    return entity ? entity->GetElementCount(code) : 0;
}

ComponentHandle World::MakeComponentHandle(const char* kind_name, uint32_t index) const
{
    const ComponentType* kind = FindComponentType(kind_name);
    if (kind == nullptr || index >= kind->GetInstanceCount())
    {
        return COMPONENT_NONE;
    }
    return (kind->GetKindIndex() << 16) | index;
}

VariableCode World::MakeVariableCode(ComponentHandle component, const char* name, int index_count,
                                     const uint16_t* indexes, int* status)
{
    int local = 0;
    status = status ? status : &local;
    ComponentType* kind = component == COMPONENT_NONE ? nullptr : GetComponentType(component >> 16);
    const uint32_t variable = kind ? kind->FindVariable(name) : VARIABLE_INDEX_NONE;
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(variable) : nullptr;
    Entity* owner = kind ? kind->GetInstanceOwner(component) : nullptr;
    if (descriptor == nullptr || owner == nullptr || variable >= MAX_KIND_VARIABLES ||
        (index_count > 0 && indexes == nullptr))
    {
        return 0;
    }
    const uint32_t slot = owner->FindComponentSlot(component);
    if (slot > vc::MAX_SLOT)
    {
        return 0;
    }
    const uint32_t type = descriptor->Type();
    const uint32_t base = ElementTypeOf(type);
    const bool array = IsArrayType(type);
    const uint32_t count = array ? kind->GetArrayCount(component & 0xFFFF, variable) : 0;
    uint32_t index = 0;
    uint32_t element = 0;
    if (index_count == 1 && array)
    {
        if (indexes[0] >= count)
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        index = indexes[0];
    }
    else if (index_count == 1)
    {
        if (!IsVectorType(base))
        {
            return 0;
        }
        if (indexes[0] >= VectorLength(base))
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        element = indexes[0];
    }
    else if (index_count == 2)
    {
        if (!array || !IsVectorType(base))
        {
            return 0;
        }
        if (indexes[0] >= count || indexes[1] >= VectorLength(base))
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        index = indexes[0];
        element = indexes[1];
    }
    else if (index_count != 0)
    {
        return 0;
    }
    *status = RESOLVE_OK;
    // One element of a vector is addressed as a float, as the path resolver does: with the vector's own type
    // the code would read and write the whole vector through a buffer of one float.
    const bool one_float = (index_count == 1 && !array) || index_count == 2;
    return vc::MakeComponent(array, one_float ? VARIABLE_FLOAT : base, element, slot, variable, index);
}

int World::GetVariableHint(EntityHandle handle, VariableCode code)
{
    Entity* entity = GetEntity(handle);
    if (entity == nullptr || !vc::IsComponent(code) || vc::FlagOf(code) >= 0)
    {
        return 0;
    }
    const ComponentHandle component = entity->GetComponentHandle(vc::Slot(code));
    const ComponentType* kind = component == COMPONENT_NONE ? nullptr : GetComponentType(component >> 16);
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(vc::Variable(code)) : nullptr;
    return descriptor ? static_cast<int>(descriptor->type_word & VARIABLE_HINT_MASK) : 0;
}

EngineString World::GetText(uint32_t text_id, int column, bool* found) const
{
    const TextEntry* entry = core_ ? core_->FindText(text_id) : nullptr;
    if (found != nullptr)
    {
        *found = entry != nullptr;
    }
    const char* text = entry ? entry->GetColumn(column) : nullptr;
    return EngineString(text);
}

uint32_t World::GetTextValue(uint32_t text_id) const
{
    const TextEntry* entry = core_ ? core_->FindText(text_id) : nullptr;
    return entry ? entry->GetValue() : 0;
}

namespace
{

// The PackType under which a script resource kind is looked up, 0 for kinds that never exist and -1 for
// texts, and the resource parameter that holds its length (0: no length).
struct ResourceKindRow
{
    int pack_type;
    int length_parameter;
};

ResourceKindRow ResourceKind(int kind)
{
    switch (kind)
    {
    case 1:
    case 2:
        return {10, EIA_PARAM_LENGTH};
    case 3:
        return {12, 0};
    case 4:
        return {13, ANIMATION_PARAM_LENGTH_MS};
    case 5:
        return {14, ESA_PARAM_LENGTH};
    case 6:
    case 9:
        return {15, 0};
    case 7:
        return {16, 0};
    case 11:
        return {-1, 0};
    default:
        return {0, 0};
    }
}

} // namespace

bool World::ResourceExists(int kind, uint32_t id) const
{
    const ResourceKindRow row = ResourceKind(kind);
    if (!core_ || row.pack_type == 0)
    {
        return false;
    }
    if (row.pack_type < 0)
    {
        return core_->FindText(id) != nullptr;
    }
    return core_->FindResourceById(id, row.pack_type) != 0;
}

int World::GetResourceLength(int kind, uint32_t id) const
{
    const ResourceKindRow row = ResourceKind(kind);
    if (!core_ || row.pack_type <= 0 || row.length_parameter == 0)
    {
        return 0;
    }
    const ResourceHandle resource = core_->FindResourceById(id, row.pack_type);
    return resource != 0 ? getResourceParami(resource, row.length_parameter) : 0;
}

bool World::GetAnimationBoneTransform(uint32_t animation_id, const char* bone, int time_a,
                                      float* translation_a, float* rotation_a, int time_b,
                                      float* translation_b, float* rotation_b) const
{
    if (bone == nullptr || bone[0] == '\0' || !core_)
    {
        return false;
    }
    const ResourceHandle animation = core_->FindResourceById(animation_id, 13);
    return getAnimEntityTransform(animation, bone, time_a, translation_a, rotation_a, time_b, translation_b,
                                  rotation_b);
}

EntityHandle World::GetViewportEntity(int code) const
{
    const int index = code - VIEWPORT_PRIMARY;
    return index >= 0 && index < VIEWPORT_COUNT ? viewport_entities_[index] : 0;
}

EntityHandle World::GetViewportCamera(int code) const
{
    const int index = code - VIEWPORT_PRIMARY;
    return index >= 0 && index < VIEWPORT_COUNT ? viewport_cameras_[index] : 0;
}

void World::SetViewport(int code, EntityHandle entity, EntityHandle camera)
{
    const int index = code - VIEWPORT_PRIMARY;
    if (index >= 0 && index < VIEWPORT_COUNT)
    {
        viewport_entities_[index] = entity;
        viewport_cameras_[index] = camera;
    }
}

void World::GetInheritedLayerAndAlpha(EntityHandle handle, int* layer, float* alpha)
{
    Entity* entity = GetEntity(handle);
    if (entity == nullptr)
    {
        return;
    }
    int total_layer = 0;
    float total_alpha = 1.0f;
    ComponentType* node2d = GetComponentType(KIND_INDEX_NODE2D);
    const uint32_t shift = node2d ? node2d->FindVariable("layer_shift") : VARIABLE_INDEX_NONE;
    const uint32_t opacity = node2d ? node2d->FindVariable("alpha") : VARIABLE_INDEX_NONE;
    for (uint32_t steps = 0; entity != nullptr && steps <= 0xFFFF; entity = entity->GetParent(), ++steps)
    {
        ComponentHandle component = COMPONENT_NONE;
        if (node2d == nullptr || entity->FindComponent(KIND_INDEX_NODE2D, &component) == nullptr)
        {
            continue;
        }
        int32_t own_layer = 0;
        float own_alpha = 1.0f;
        node2d->GetInstanceValue(component & 0xFFFF, shift, &own_layer, 0);
        node2d->GetInstanceValue(component & 0xFFFF, opacity, &own_alpha, 0);
        total_layer += own_layer;
        total_alpha *= own_alpha;
    }
    if (layer != nullptr)
    {
        *layer = total_layer;
    }
    if (alpha != nullptr)
    {
        *alpha = total_alpha;
    }
}

void World::ReloadPacksMatching(const char* prefix)
{
    if (prefix == nullptr || prefix[0] == '\0' || !core_)
    {
        return;
    }
    const size_t length = std::strlen(prefix);
    for (uint32_t i = 0; i < core_->GetPackCount(); ++i)
    {
        const Pack* pack = core_->GetPack(i);
        if (pack == nullptr || !pack->loaded || pack->name.Length() < length)
        {
            continue;
        }
        const std::string start(pack->name.CStr(), length);
        if (platform::EqualsIgnoringAsciiCase(start.c_str(), prefix))
        {
            // Forced out and loaded back without counting: the pack's requests stay those of the entities
            // that need it, so it still unloads when the last of them goes.
            core_->UnloadPack(i, true);
            core_->LoadPack(i, true);
        }
    }
    SendEntityEvent(root_.get(), ENTITY_EVENT_RELOAD_RESOURCES);
}
