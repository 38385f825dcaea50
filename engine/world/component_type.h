#pragma once

// A component kind: the description of its variables and the packed data of all its instances, and its
// handler (OnMessage). The World owns every kind; an entity's record holds only the ComponentHandles
// (kind index << 16 | instance index) of its components.
//
// Instance layout (instance i at data + i * stride, packed, no alignment): word 0 the owner's EntityHandle,
// then each variable at its offset in declaration order: value and initial copy, or a 16-byte array header
// (count, elements block id, initial count, initial elements block id), or nothing for script code (shared in
// the descriptor's default). Fields are read and written with memcpy only.

#include "engine/host/base/engine_string.h"
#include "engine/world/instance_block.h"
#include "engine/world/variable_type.h"
#include "engine/world/world_event.h"

#include <cstdint>
#include <vector>

class Entity;
class World;

typedef uint32_t ComponentHandle;
const ComponentHandle COMPONENT_NONE = 0x0FFFFFFF;
const uint32_t VARIABLE_INDEX_NONE = 0x0FFFFFFF;

// A kind addresses at most this many variables (a VariableCode has 5 bits for the variable index).
const uint32_t MAX_KIND_VARIABLES = 32;

// ComponentKind bits.
const uint32_t KIND_RENDER = 0x0200; // second pass of the frame, also while paused
const uint32_t KIND_2D = 0x0800;
const uint32_t KIND_3D = 0x1000;
const uint32_t KIND_GEOMETRY = 0x2000;
const uint32_t KIND_SCRIPT = 0x8000;
const uint32_t KIND_CODE_SCRIPT = 0xC023; // the code of every script-defined kind

// Event flag bits.
const int EVENT_FLAG_FRAME = 0; // the per-frame event (message 0, kind-5 event, handle COMPONENT_NONE)
const int EVENT_FLAG_KEY = 3;   // every instance gets the frame's key event when there is key or button text
const int EVENT_FLAG_MOUSE = 4; // every instance gets the frame's mouse event when the mouse moved
const int EVENT_FLAG_MESSAGE = 6;
const uint8_t EVENT_FLAGS_NEW_KIND = 7;

// Message codes of OnMessage.
enum ComponentMessage
{
    MSG_NOTICE = 0,        // with an event: that event happened; without: an update pass over the instance
    MSG_REFRESH = 1,       // apply the instance now, changed bit or not
    MSG_PLAYBACK_STEP = 2, // evaluate without advancing time
};

struct VariableDescriptor
{
    EngineString name; // names beginning with "@" are hidden: handlers keep render handles and state there
    uint32_t name_key = 0; // NameKey(name)
    uint32_t name_length = 0;
    uint32_t type_word = 0; // bits 0-4 VariableType, bits 8-15 the value hint
    // The default in the packed layout: VariableSizeTable[type] bytes, 16 for an array (its header), 12 for
    // script code (the value all instances share). Owned strings and blocks are ValuePool ids.
    std::vector<uint8_t> default_value;
    uint16_t offset = 0; // position in an instance
    uint8_t hidden = 0;
    uint8_t first_of_name = 0; // no earlier variable of the kind has this name

    uint32_t Type() const { return type_word & VARIABLE_TYPE_MASK; }
    uint32_t Hint() const { return (type_word & VARIABLE_HINT_MASK) >> 8; }
};

class ComponentType
{
  public:
    // Empty name, no variables, no instances, stride 4, order 0, code 0, flags 7.
    explicit ComponentType(World& world);
    // The generic kind of a code without a class of its own.
    ComponentType(World& world, const char* name, uint32_t kind_code);
    virtual ~ComponentType();

    ComponentType(const ComponentType&) = delete;
    ComponentType& operator=(const ComponentType&) = delete;

    // The handler. handle is COMPONENT_NONE when the message concerns the kind as a whole; event may be null.
    // The base kind does nothing.
    virtual void OnMessage(int message, ComponentHandle handle, WorldEvent* event);
    // Whether a component notice (event kind 0) to an instance whose owner has no render node does nothing
    // but clear the instance's changed bit. The notice walk after a pack load reaches every entity of a
    // build that is being presented, most of them not given their nodes yet: for kinds that answer true it
    // clears the bit itself instead of delivering the notice. False unless the kind's handler is known to.
    virtual bool NoticeWithoutNodeOnlyClearsChanged() const { return false; }
    // The same answer, asked of the class once: the notice walk asks it for every component it passes.
    bool IdleNoticeOnlyClearsChanged() const
    {
        if (idle_notice_answer_ < 0)
        {
            idle_notice_answer_ = NoticeWithoutNodeOnlyClearsChanged() ? 1 : 0;
        }
        return idle_notice_answer_ != 0;
    }

    const EngineString& GetName() const { return name_; }
    void SetName(const char* name);
    uint32_t GetNameKey() const { return name_key_; }
    uint32_t GetNameLength() const { return name_length_; }
    uint32_t GetKindCode() const { return kind_code_; }
    uint32_t GetKindIndex() const { return kind_index_; }
    void SetKindIndex(uint32_t index) { kind_index_ = index; }
    int32_t GetUpdateOrder() const { return update_order_; }
    // Also marks the World's pass order for sorting before the next frame.
    void SetUpdateOrder(int32_t order);
    bool TestEventFlag(int bit) const;
    void SetEventFlag(int bit, bool value);
    uint8_t GetEventFlags() const { return event_flags_; }
    void SetEventFlags(uint8_t flags) { event_flags_ = flags; }
    World& GetWorld() const { return world_; }

    // Variables. AddVariable refuses (false, one log line) a 33rd variable and a type that holds no value;
    // default_value is a value buffer of the type (variable_value.h) or null for zero / empty.
    bool AddVariable(const char* name, uint32_t type_word, const void* default_value, bool hidden);
    uint32_t FindVariable(const char* name) const; // VARIABLE_INDEX_NONE when absent
    uint32_t GetVariableCount() const { return static_cast<uint32_t>(variables_.size()); }
    const VariableDescriptor* GetVariable(uint32_t index) const
    {
        return index < variables_.size() ? &variables_[index] : nullptr;
    }
    void GetVariableDefault(uint32_t index, void* value) const;
    void SetVariableDefault(uint32_t index, const void* value);

    // Instances.
    uint32_t CreateInstance(Entity* owner);
    void DestroyInstance(uint32_t index);
    uint32_t GetInstanceCount() const { return instance_count_; }
    uint32_t GetStride() const { return stride_; }
    Entity* GetInstanceOwner(ComponentHandle handle) const;
    // The instance's packed bytes (GetStride() of them); null for COMPONENT_NONE or out of range. Valid only
    // until the next instance or variable is added or removed.
    uint8_t* GetInstanceData(ComponentHandle handle);
    const uint8_t* GetInstanceData(ComponentHandle handle) const;
    bool IsChanged(ComponentHandle handle) const;
    void SetChanged(ComponentHandle handle, bool value)
    {
        const uint32_t i = handle & 0xFFFF;
        if (handle == COMPONENT_NONE || (i >> 3) >= changed_.size())
        {
            return;
        }
        const uint8_t mask = static_cast<uint8_t>(1u << (i & 7));
        changed_[i >> 3] = value ? static_cast<uint8_t>(changed_[i >> 3] | mask)
                                 : static_cast<uint8_t>(changed_[i >> 3] & ~mask);
    }

    // One value of an instance (an array element for array variables).
    void GetInstanceValue(uint32_t instance, uint32_t variable, void* value, uint32_t array_index);
    void SetInstanceValue(uint32_t instance, uint32_t variable, const void* value, uint32_t array_index);
    uint32_t GetArrayCount(uint32_t instance, uint32_t variable) const;
    void InsertArrayElement(uint32_t instance, uint32_t variable, const void* value, uint32_t index);
    void RemoveArrayElement(uint32_t instance, uint32_t variable, uint32_t index);
    void ResizeArray(uint32_t instance, uint32_t variable, uint32_t count);

    // OnMessage(message, kind index << 16 | i, argument) for every instance, the count read again after each.
    void Broadcast(int message);
    void Broadcast(int message, WorldEvent* argument);

    void StoreInitialValues();
    void RestoreInitialValues();

    // Frees every instance's owned values and empties the kind (no owner is told): a new build.
    void ClearInstances();
    // After the entity tree was destroyed: drops the instances DestroyInstance left in place, at once when
    // no instance outlived the tree.
    void DropDestroyedInstances();

  private:
    friend class World;
    // Slots of the name index of the variables: twice the most a kind holds, so a probe always ends.
    static const uint32_t VARIABLE_INDEX_SLOTS = 2 * MAX_KIND_VARIABLES;
    static_assert((VARIABLE_INDEX_SLOTS & (VARIABLE_INDEX_SLOTS - 1)) == 0,
                  "the name index masks its probes");

    uint8_t* InstanceAt(uint32_t instance)
    {
        return instance < instance_count_ ? data_.Data() + static_cast<size_t>(instance) * stride_ : nullptr;
    }
    const uint8_t* InstanceAt(uint32_t instance) const
    {
        return instance < instance_count_ ? data_.Data() + static_cast<size_t>(instance) * stride_ : nullptr;
    }
    void FreeInstanceValues(uint32_t instance);
    void IndexVariable(uint32_t index);
    void ResizeChangedBitmap();
    void BuildNewInstance();
    // CreateInstance's rare parts: the log line of a full kind, the texts the defaults own.
    __attribute__((noinline)) uint32_t RefuseInstance() const;
    __attribute__((noinline)) void CopyTextDefaults(uint8_t* instance);

    World& world_;
    EngineString name_;
    uint32_t name_key_ = 0;
    uint32_t name_length_ = 0;
    std::vector<VariableDescriptor> variables_;
    // A build names a variable for every value it sets: the names are found through an open-addressed index
    // by name key (variable index + 1, 0 an empty slot), the first of equal names entered as a scan finds it.
    uint8_t variable_index_[VARIABLE_INDEX_SLOTS] = {};
    mutable uint32_t next_variable_ = 0; // the one after the variable last found by name
    std::vector<uint8_t> changed_;
    mutable int8_t idle_notice_answer_ = -1; // not asked yet
    int32_t update_order_;
    uint32_t stride_;
    uint32_t instance_count_;
    uint32_t kind_index_;
    uint8_t event_flags_;
    uint32_t kind_code_;
    InstanceBlock data_;
    // A new instance starts as this image of the defaults, owner word and initial copies zero; the areas of
    // the variables that own pool texts (listed apart) and of arrays are zero too. Built again after a
    // variable or a default changed: a build creates thousands of instances of one kind.
    std::vector<uint8_t> new_instance_;
    std::vector<uint32_t> text_variables_;
    bool new_instance_stale_ = true;
};
