// The component list of an entity record.

#include "engine/world/entity.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity_layout.h"
#include "engine/world/world.h"

#include <cstring>

using namespace entity_layout;

// An unknown kind name gives COMPONENT_NONE, the same answer as a refused addition.
ComponentHandle Entity::AddComponent(const char* kind_name)
{
    ComponentType* kind = world_.FindComponentType(kind_name);
    return kind != nullptr ? AddComponent(*kind) : COMPONENT_NONE;
}

// Both limits are tested before the kind makes an instance, so these refusals have nothing to
// undo. The handle is stored last, once the record has room for it.
ComponentHandle Entity::AddComponent(ComponentType& kind)
{
    const uint32_t count = GetComponentCount();
    if (count >= MAX_COMPONENTS)
    {
        EngineLog(0, "Entity %s: no more than %u components, %s not added", GetName().CStr(), MAX_COMPONENTS,
                  kind.GetName().CStr());
        return COMPONENT_NONE;
    }
    if (GetRecordLength() + 4u > MAX_RECORD_LENGTH)
    {
        EngineLog(0, "Entity %s: record full, component %s not added", GetName().CStr(),
                  kind.GetName().CStr());
        return COMPONENT_NONE;
    }
    const uint32_t instance = kind.CreateInstance(this);
    if (instance == COMPONENT_NONE)
    {
        return COMPONENT_NONE;
    }
    // Opens four bytes behind the last handle, in front of the name: with two components that is
    // offset 12 + 8 = 20.
    if (!ResizeRecord(COMPONENTS + 4 * count, 4, 0))
    {
        kind.DestroyInstance(instance); // the newest instance: no other handle moves
        return COMPONENT_NONE;
    }
    // The kind index fills the upper 16 bits and the instance the lower: kind 3, instance 5 is
    // 0x00030005.
    const ComponentHandle handle = (kind.GetKindIndex() << 16) | instance;
    RecordView view = View();
    view.SetU32(COMPONENTS + 4 * count, handle);
    view.SetU8(COMPONENT_COUNT, static_cast<uint8_t>(count + 1));
    return handle;
}

void Entity::RemoveComponent(ComponentHandle handle)
{
    if (FindComponentSlot(handle) == COMPONENT_NONE)
    {
        return;
    }
    ComponentType* kind = world_.GetComponentType(handle >> 16);
    if (kind != nullptr)
    {
        // The kind hears of the removal while the instance and its list entry still exist.
        WorldEvent event(EVENT_UNPRESENT, "", "", 0, GetHandle());
        kind->OnMessage(MSG_NOTICE, handle, &event);
    }
    // The handler may have edited the record: the slot is looked up again. The entry goes before the
    // instance is destroyed, so that the renumbering of the kind's later instances finds only the handles
    // that really moved, this entity's other instances of the kind among them.
    const uint32_t slot = FindComponentSlot(handle);
    if (slot == COMPONENT_NONE)
    {
        return;
    }
    // Counted after the handler has run, since it may have added or removed components.
    const uint32_t count = GetComponentCount();
    ResizeRecord(COMPONENTS + 4 * slot, -4, 0);
    View().SetU8(COMPONENT_COUNT, static_cast<uint8_t>(count - 1));
    // The kind is fetched anew too, because the pointer from before the handler may no longer
    // hold.
    kind = world_.GetComponentType(handle >> 16);
    if (kind != nullptr)
    {
        kind->DestroyInstance(handle & 0xFFFF);
    }
}

// Gives the first component of the kind in list order, even if the entity has several. When there
// is none, out is left unwritten.
uint8_t* Entity::FindComponent(uint32_t kind_index, ComponentHandle* out) const
{
    const uint32_t count = GetComponentCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        const ComponentHandle handle = GetComponentHandle(slot);
        if ((handle >> 16) == kind_index)
        {
            if (out != nullptr)
            {
                *out = handle;
            }
            return world_.GetComponentData(handle);
        }
    }
    return nullptr;
}

ComponentHandle Entity::FindComponentByName(const char* kind_name) const
{
    const uint32_t count = GetComponentCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        // A slot whose kind cannot be found is passed over rather than ending the search.
        const ComponentType* kind = KindOfSlot(slot);
        if (kind != nullptr && kind->GetName() == kind_name)
        {
            return GetComponentHandle(slot);
        }
    }
    return COMPONENT_NONE;
}

void Entity::SetComponentsChanged(bool value)
{
    // Setting a bit runs no handler, so the list stays as it is: its count and handles are read once.
    const uint32_t count = GetComponentCount();
    const uint8_t* handles = record_.Data() + COMPONENTS;
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        ComponentHandle handle;
        // Copied byte by byte, so that the handle's place in the record needs no particular
        // alignment.
        std::memcpy(&handle, handles + 4 * slot, 4);
        world_.SetComponentChanged(handle, value);
    }
}

void Entity::NotifyComponents(WorldEvent& event)
{
    // Handlers run in between: the list is read again for every component.
    for (uint32_t slot = 0; slot < GetComponentCount(); ++slot)
    {
        const ComponentHandle handle = GetComponentHandle(slot);
        ComponentType* kind = world_.GetComponentType(handle >> 16);
        if (kind != nullptr)
        {
            kind->OnMessage(MSG_NOTICE, handle & 0xFFFF, &event);
        }
    }
}

// Follows a kind whose later instances have moved down by one: with instance 2 of kind 3 removed,
// 0x00030005 becomes 0x00030004. The subtraction cannot reach into the kind half, since the
// instance is greater than removed_instance and so at least 1.
void Entity::RenumberInstances(uint32_t kind_index, uint32_t removed_instance)
{
    RecordView view = View();
    const uint32_t count = GetComponentCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        const ComponentHandle handle = view.U32(COMPONENTS + 4 * slot);
        if ((handle >> 16) == kind_index && (handle & 0xFFFF) > removed_instance)
        {
            view.SetU32(COMPONENTS + 4 * slot, handle - 1);
        }
    }
}

// The same for the upper half: with kind 3 removed, 0x00050002 becomes 0x00040002.
void Entity::RenumberKinds(uint32_t removed_kind)
{
    RecordView view = View();
    const uint32_t count = GetComponentCount();
    for (uint32_t slot = 0; slot < count; ++slot)
    {
        const ComponentHandle handle = view.U32(COMPONENTS + 4 * slot);
        // COMPONENT_NONE marks an empty slot and must keep its exact value, so it is ruled out
        // before its upper half is taken for a kind.
        if (handle != COMPONENT_NONE && (handle >> 16) > removed_kind)
        {
            view.SetU32(COMPONENTS + 4 * slot, handle - 0x10000);
        }
    }
}
