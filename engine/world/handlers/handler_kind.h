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

class Entity;

// The kind byte of an event, 0 (a notice) for none.
inline int EventKindOf(const WorldEvent* event)
{
    return event != nullptr ? event->kind : EVENT_NOTICE;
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
    uint16_t FieldOffset(const char* name) const;

    int32_t ReadInt(const uint8_t* data, const char* name) const;
    void WriteInt(uint8_t* data, const char* name, int32_t value) const;
    bool ReadBool(const uint8_t* data, const char* name) const;
    void WriteBool(uint8_t* data, const char* name, bool value) const;
    float ReadFloat(const uint8_t* data, const char* name) const;
    void WriteFloat(uint8_t* data, const char* name, float value) const;
    // count floats of a vector variable (2 to 4).
    void ReadFloats(const uint8_t* data, const char* name, float* out, int count) const;
    void WriteFloats(uint8_t* data, const char* name, const float* values, int count) const;
    // A string or resource_id variable's text.
    EngineString ReadText(const uint8_t* data, const char* name) const;
    void WriteText(uint8_t* data, const char* name, const EngineString& text) const;
    // An entity_id variable's handle.
    EntityHandle ReadEntity(const uint8_t* data, const char* name) const;

  private:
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
};
