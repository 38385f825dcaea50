// The shared frame of the built-in handlers and their field accessors.

#include "engine/world/handlers/handler_kind.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

#include <cstdint>
#include <cstring>

namespace
{
const uint16_t NO_FIELD = 0xFFFF;
}

KindHandler::KindHandler(World& world, const char* name, uint32_t kind_code)
    : ComponentType(world, name, kind_code)
{
}

void KindHandler::OnMessage(int message, ComponentHandle handle, WorldEvent* event)
{
    const int kind = EventKindOf(event);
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
    if (owner == nullptr || kind > EVENT_CALL)
    {
        return;
    }
    if (kind == EVENT_KEY || kind == EVENT_MOUSE)
    {
        OnInputEvent(message, handle, *event);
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

namespace
{
// The first table slot to look at for a name text: its address scattered over the table.
uint32_t FieldCacheSlot(const char* name, uint32_t size)
{
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
    return static_cast<uint32_t>((address * 0x9E3779B97F4A7C15ull) >> 40) % size;
}
} // namespace

uint16_t KindHandler::FieldOffset(const char* name) const
{
    const uint32_t first = FieldCacheSlot(name, FIELD_CACHE_SIZE);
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

namespace
{
// The value half of a field, or null when the kind lacks it.
const uint8_t* FieldAt(const uint8_t* data, uint16_t offset)
{
    return offset == NO_FIELD ? nullptr : data + offset;
}
uint8_t* FieldAt(uint8_t* data, uint16_t offset)
{
    return offset == NO_FIELD ? nullptr : data + offset;
}
} // namespace

int32_t KindHandler::ReadInt(const uint8_t* data, const char* name) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    int32_t value = 0;
    if (at != nullptr)
    {
        std::memcpy(&value, at, 4);
    }
    return value;
}

void KindHandler::WriteInt(uint8_t* data, const char* name, int32_t value) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        std::memcpy(at, &value, 4);
    }
}

bool KindHandler::ReadBool(const uint8_t* data, const char* name) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    return at != nullptr && *at != 0;
}

void KindHandler::WriteBool(uint8_t* data, const char* name, bool value) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        *at = value ? 1 : 0;
    }
}

// The float accessors copy one float at a time: a copy of a length known only at run time is a call into the
// C library, dearer than the handful of floats a field holds.
float KindHandler::ReadFloat(const uint8_t* data, const char* name) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    float value = 0.0f;
    if (at != nullptr)
    {
        std::memcpy(&value, at, sizeof value);
    }
    return value;
}

void KindHandler::WriteFloat(uint8_t* data, const char* name, float value) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        std::memcpy(at, &value, sizeof value);
    }
}

void KindHandler::ReadFloats(const uint8_t* data, const char* name, float* out, int count) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    for (int i = 0; i < count; ++i)
    {
        out[i] = 0.0f;
        if (at != nullptr)
        {
            std::memcpy(&out[i], at + sizeof(float) * static_cast<size_t>(i), sizeof(float));
        }
    }
}

void KindHandler::WriteFloats(uint8_t* data, const char* name, const float* values, int count) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    for (int i = 0; at != nullptr && i < count; ++i)
    {
        std::memcpy(at + sizeof(float) * static_cast<size_t>(i), &values[i], sizeof(float));
    }
}

EngineString KindHandler::ReadText(const uint8_t* data, const char* name) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    EngineString text;
    if (at != nullptr)
    {
        ReadPackedValue(GetWorld().GetValuePool(), at, VARIABLE_STRING, -1, &text);
    }
    return text;
}

EntityHandle KindHandler::ReadEntity(const uint8_t* data, const char* name) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    return at != nullptr ? LoadU32(at) : 0;
}

void KindHandler::WriteText(uint8_t* data, const char* name, const EngineString& text) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        WritePackedValue(GetWorld().GetValuePool(), at, VARIABLE_STRING, -1, &text);
    }
}
