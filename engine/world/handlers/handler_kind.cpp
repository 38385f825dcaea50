// The shared frame of the built-in handlers and their field accessors.

#include "engine/world/handlers/handler_kind.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity.h"
#include "engine/world/packed_value.h"
#include "engine/world/variable_value.h"
#include "engine/world/world.h"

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

uint16_t KindHandler::FieldOffset(const char* name) const
{
    for (uint32_t i = 0; i < field_cache_count_; ++i)
    {
        const FieldCacheEntry& entry = field_cache_[i];
        if (entry.name == name)
        {
            return GetVariable(entry.variable)->offset;
        }
    }
    const uint32_t index = FindVariable(name);
    const VariableDescriptor* variable = GetVariable(index);
    if (variable == nullptr)
    {
        EngineLog(0, "Kind %s has no variable %s", GetName().CStr(), name);
        return NO_FIELD;
    }
    if (field_cache_count_ < MAX_KIND_VARIABLES)
    {
        field_cache_[field_cache_count_++] = FieldCacheEntry{name, index};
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

float KindHandler::ReadFloat(const uint8_t* data, const char* name) const
{
    float value = 0.0f;
    ReadFloats(data, name, &value, 1);
    return value;
}

void KindHandler::WriteFloat(uint8_t* data, const char* name, float value) const
{
    WriteFloats(data, name, &value, 1);
}

void KindHandler::ReadFloats(const uint8_t* data, const char* name, float* out, int count) const
{
    const uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        std::memcpy(out, at, sizeof(float) * static_cast<size_t>(count));
    }
    else
    {
        std::memset(out, 0, sizeof(float) * static_cast<size_t>(count));
    }
}

void KindHandler::WriteFloats(uint8_t* data, const char* name, const float* values, int count) const
{
    uint8_t* at = FieldAt(data, FieldOffset(name));
    if (at != nullptr)
    {
        std::memcpy(at, values, sizeof(float) * static_cast<size_t>(count));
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
