#pragma once

// The frame every built-in handler shares. A kind with a handler derives from KindHandler and gets, through
// OnMessage, only the calls it must act on: the frame event (kind 5) is turned into one notice per instance;
// a notice applies an instance only when its changed bit or the force bit is set; present and unpresent
// always apply. The changed bit is cleared before Apply runs, so a value set through the entity meanwhile
// (which sets the bit) marks the instance for the next frame; the accessors below write in place and mark
// nothing.
//
// Instance fields are named by variable name at each access (a kind has at most 32 variables; the offsets
// follow from the kind's declaration order), found once per name text, and read and written with memcpy
// through the packed-value helpers.

#include "engine/world/component_type.h"

#include <cstdint>
#include <cstring>

class Entity;

// The kind byte of an event, 0 (a notice) for none.
inline int EventKindOf(const WorldEvent* event)
{
    return event != nullptr ? event->kind : static_cast<int>(EVENT_NOTICE);
}

// Bit 0 of the message code: apply whether or not the instance changed.
inline bool IsForcedMessage(int message)
{
    return (message & 1) != 0;
}

class KindHandler : public ComponentType
{
  public:
    KindHandler(World& world, const char* name, uint32_t kind_code);

    void OnMessage(int message, ComponentHandle handle, WorldEvent* event) override;
    // The shared frame skips an instance without the node it requires after clearing its changed bit. A
    // subclass that overrides OnMessage answers for its own handler.
    bool NoticeWithoutNodeOnlyClearsChanged() const override { return RequiresRenderNode(); }

  protected:
    // One instance to apply (event_kind 0 or 1) or to remove (2). owner and data are valid; node is the
    // owner's render node (0 only when the kind does not require one).
    virtual void Apply(int message, int event_kind, ComponentHandle handle, Entity& owner, uint8_t* data) = 0;
    // Most handlers need the owner's render node and skip an instance without one.
    virtual bool RequiresRenderNode() const { return true; }
    // A kind that follows something outside its values (the camera) applies at every notice, changed or not.
    virtual bool AppliesEveryNotice() const { return false; }
    // Key (3) and mouse (4) events are ignored by the shared frame; a kind that answers them overrides this.
    virtual void OnInputEvent(int message, ComponentHandle handle, WorldEvent& event)
    {
        (void)message;
        (void)handle;
        (void)event;
    }

    // The offset of a variable in an instance; the kind's variables are fixed once the World registered it.
    // A name the kind does not declare is a programming error: each access logs it and gets 0xFFFF, and the
    // accessors below then read a neutral value and write nothing.
    // Offsets are remembered by the address of the name text, not by its letters: every name given here and
    // to the accessors below must be a text that lives as long as the handler and never changes (a literal
    // or a constant table), never a buffer that could hold another name later.
    // Inline, as are the number accessors: a handler reads a dozen fields for each instance it applies, and
    // the call cost more than the look-up. Only a name not seen yet goes out of line.
    uint16_t FieldOffset(const char* name) const
    {
        const FieldCacheEntry& entry = field_cache_[FieldCacheSlot(name)];
        return entry.name == name ? entry.offset : FindFieldOffset(name);
    }

    // The offsets of count field names, found once by a handler that applies the same fields to every
    // instance (thousands while a build is presented), then read and written through the *At accessors: one
    // look-up per name for the kind's life instead of one per access. A name the kind does not declare
    // keeps 0xFFFF, logged here once, and its accessors read a neutral value and write nothing.
    void FindFieldOffsets(const char* const* names, uint16_t* offsets, int count) const
    {
        for (int i = 0; i < count; ++i)
        {
            offsets[i] = FieldOffset(names[i]);
        }
    }

    int32_t ReadInt(const uint8_t* data, const char* name) const
    {
        return ReadIntAt(data, FieldOffset(name));
    }
    void WriteInt(uint8_t* data, const char* name, int32_t value) const
    {
        WriteIntAt(data, FieldOffset(name), value);
    }
    bool ReadBool(const uint8_t* data, const char* name) const { return ReadBoolAt(data, FieldOffset(name)); }
    void WriteBool(uint8_t* data, const char* name, bool value) const
    {
        const uint16_t offset = FieldOffset(name);
        if (offset != NO_FIELD)
        {
            data[offset] = value ? 1 : 0;
        }
    }
    float ReadFloat(const uint8_t* data, const char* name) const
    {
        return ReadFloatAt(data, FieldOffset(name));
    }
    void WriteFloat(uint8_t* data, const char* name, float value) const
    {
        WriteNumberAt(data, FieldOffset(name), value);
    }
    // count floats of a vector variable (2 to 4). The floats are copied one at a time: a copy of a length
    // known only at run time is a call into the C library, dearer than the handful of floats a field holds.
    void ReadFloats(const uint8_t* data, const char* name, float* out, int count) const
    {
        ReadFloatsAt(data, FieldOffset(name), out, count);
    }
    int32_t ReadIntAt(const uint8_t* data, uint16_t offset) const
    {
        return ReadNumberAt<int32_t>(data, offset);
    }
    void WriteIntAt(uint8_t* data, uint16_t offset, int32_t value) const
    {
        WriteNumberAt(data, offset, value);
    }
    float ReadFloatAt(const uint8_t* data, uint16_t offset) const
    {
        return ReadNumberAt<float>(data, offset);
    }
    bool ReadBoolAt(const uint8_t* data, uint16_t offset) const
    {
        return offset != NO_FIELD && data[offset] != 0;
    }
    void ReadFloatsAt(const uint8_t* data, uint16_t offset, float* out, int count) const
    {
        for (int i = 0; i < count; ++i)
        {
            out[i] = 0.0f;
            if (offset != NO_FIELD)
            {
                std::memcpy(&out[i], data + offset + sizeof(float) * static_cast<size_t>(i), sizeof(float));
            }
        }
    }
    void WriteFloats(uint8_t* data, const char* name, const float* values, int count) const
    {
        const uint16_t offset = FieldOffset(name);
        for (int i = 0; offset != NO_FIELD && i < count; ++i)
        {
            std::memcpy(data + offset + sizeof(float) * static_cast<size_t>(i), &values[i], sizeof(float));
        }
    }
    // A string or resource_id variable's text.
    EngineString ReadText(const uint8_t* data, const char* name) const;
    void WriteText(uint8_t* data, const char* name, const EngineString& text) const;
    // An entity_id variable's handle.
    EntityHandle ReadEntity(const uint8_t* data, const char* name) const;

  private:
    static constexpr uint16_t NO_FIELD = 0xFFFF;

    template <typename T> T ReadNumberAt(const uint8_t* data, uint16_t offset) const
    {
        T value = 0;
        if (offset != NO_FIELD)
        {
            std::memcpy(&value, data + offset, sizeof value);
        }
        return value;
    }
    template <typename T> void WriteNumberAt(uint8_t* data, uint16_t offset, T value) const
    {
        if (offset != NO_FIELD)
        {
            std::memcpy(data + offset, &value, sizeof value);
        }
    }
    // The frame event (kind 5) and the key and mouse events; kinds above 5 are ignored.
    void OnOtherEvent(int message, ComponentHandle handle, WorldEvent* event, int kind);
    // The look-up behind FieldOffset for a name whose text is not in its first slot.
    uint16_t FindFieldOffset(const char* name) const;

    // The handlers name their fields with constant texts, the same at every access and thousands of times
    // while a build is presented: the offsets found are kept by the text's address, in a table placed by that
    // address so that a field costs one comparison. A kind's variables only ever grow at the end of the
    // instance, so an offset once found stays right.
    static const uint32_t FIELD_CACHE_SIZE = 2 * MAX_KIND_VARIABLES;
    struct FieldCacheEntry
    {
        const char* name;
        uint16_t offset;
    };
    mutable FieldCacheEntry field_cache_[FIELD_CACHE_SIZE] = {};

    // The first table slot to look at for a name text: its address scattered over the table.
    static uint32_t FieldCacheSlot(const char* name)
    {
        const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(name));
        return static_cast<uint32_t>((address * 0x9E3779B97F4A7C15ull) >> 40) % FIELD_CACHE_SIZE;
    }
};
