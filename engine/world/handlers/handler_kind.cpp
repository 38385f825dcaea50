// The shared frame of the built-in handlers and their field accessors.

#include "engine/world/handlers/handler_kind.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstdint>
#include <cstring>

KindHandler::KindHandler(World& world, const char* name, uint32_t kind_code)
    : ComponentType(world, name, kind_code)
{
}

void KindHandler::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    const int kind = EventKindOf(event);
    if (kind > EVENT_UNPRESENT)
    {
        OnOtherEvent(message, handle, event, kind);
        return;
    }
    // Notices, present and unpresent: one of each reaches every component of every entity a build presents.
    // Kept apart from the frame and input events, so that this path saves and restores only what it uses.
    Entity* owner = GetInstanceOwner(handle);
    if (owner == nullptr)
    {
        return;
    }
    if (kind == EVENT_NOTICE && !AppliesEveryNotice() && !IsChanged(handle) && !IsForcedMessage(message))
    {
        return;
    }
    SetChanged(handle, false);
    uint8_t* data = GetInstanceData(handle);
    if (data == nullptr || (RequiresRenderNode() && owner->GetNode() == 0))
    {
        return;
    }
    Apply(message, kind, handle, *owner, data);
}

void KindHandler::OnOtherEvent(int message, ComponentHandle handle, WorldEvent* event, int kind)
{
    Entity* owner = GetInstanceOwner(handle);
    if (kind == EVENT_CALL)
    {
        // The frame event: one plain notice per instance.
        if (owner == nullptr)
        {
            Broadcast(message, nullptr);
        }
        return;
    }
    if (owner != nullptr && (kind == EVENT_KEY || kind == EVENT_MOUSE))
    {
        OnInputEvent(message, handle, *event);
    }
}

uint16_t KindHandler::FindFieldOffset(const char* name) const
{
    const uint32_t first = FieldCacheSlot(name);
    uint32_t slot = first;
    do
    {
        const FieldCacheEntry& entry = field_cache_[slot];
        if (entry.name == name)
        {
            return entry.offset;
        }
        if (entry.name == nullptr)
        {
            break;
        }
        slot = (slot + 1) % FIELD_CACHE_SIZE;
    } while (slot != first);
    const VariableDescriptor* variable = GetVariable(FindVariable(name));
    if (variable == nullptr)
    {
        EngineLog(0, "Kind %s has no variable %s", GetName().CStr(), name);
        return NO_FIELD;
    }
    // A full table (more texts than a kind has variables, which only copies of one text in several places
    // make) keeps working without the cache.
    if (field_cache_[slot].name == nullptr)
    {
        field_cache_[slot] = FieldCacheEntry{name, variable->offset};
    }
    return variable->offset;
}

EngineString KindHandler::ReadText(const uint8_t* data, const char* name) const
{
    const uint16_t offset = FieldOffset(name);
    EngineString text;
    if (offset != NO_FIELD)
    {
        ReadPackedValue(GetWorld().GetValuePool(), data + offset, VARIABLE_STRING, -1, &text);
    }
    return text;
}

EntityHandle KindHandler::ReadEntity(const uint8_t* data, const char* name) const
{
    const uint16_t offset = FieldOffset(name);
    return offset != NO_FIELD ? LoadU32(data + offset) : 0;
}

void KindHandler::WriteText(uint8_t* data, const char* name, const EngineString& text) const
{
    const uint16_t offset = FieldOffset(name);
    if (offset != NO_FIELD)
    {
        WritePackedValue(GetWorld().GetValuePool(), data + offset, VARIABLE_STRING, -1, &text);
    }
}
