#pragma once

// An object of the game world: its packed record, which holds everything the entity owns, and the handle of
// its render group node. Entities form one tree under the root entity "Root"; an entity owns its children.
// The World's entity table names them by EntityHandle (slot << 16 | generation).
//
// Record layout (little-endian, no padding; n components, F = 2 with a child list, L name bytes):
//   0 flags 0-7 (bit 7: has a child list), 1 initial copies of flags 0-6, 2 change marks,
//   3 parent slot (u16), 5 own EntityHandle (u32), 9 record length (u16), 11 component count n (u8),
//   12 n ComponentHandles (u32), 12+4n child-list offset (u16, only with flag 7), 12+4n+F name length L,
//   13+4n+F the name and its NUL, then the attribute area: the top-level list (attribute entries and pack
//   memberships), nested lists (each after a 0x80 byte) and the child list (count word 0x8000 | c, high byte
//   first, then c slots), the last two in the order they were created.
//
// Every read goes through a bounds-checked view: offsets stored in a record are never trusted. Every edit
// replaces the record by a new block, and handlers run inside SetFlag and the events it posts, so callers
// keep offsets and codes, never pointers, and fetch again after each call that can run other code.

#include "engine/host/base/engine_string.h"
#include "engine/render/api/render_api.h"
#include "engine/world/component_type.h"
#include "engine/world/record_view.h"
#include "engine/world/variable_code.h"
#include "engine/world/variable_value.h"
#include "engine/world/world_event.h"

#include <cstdint>
#include <cstring>
#include <vector>

class EntityPool;
class World;
class ValuePool;

// Fixed codes of the own flags "present", "active" and "show".
const VariableCode CODE_PRESENT = 0x89000000;
const VariableCode CODE_ACTIVE = 0x8A000000;
const VariableCode CODE_SHOW = 0x8B000000;

// Resolution status of the resolving operations.
const int RESOLVE_OK = 0;
const int RESOLVE_NOT_FOUND = 2;
const int RESOLVE_OUT_OF_RANGE = 3;

// An index run holds at most this many indices (the path's and the caller's together).
const int MAX_PATH_INDICES = 16;

// Flag numbers.
enum EntityFlag
{
    FLAG_PRESENT = 0,
    FLAG_PRESENT_INHERITED = 1,
    FLAG_ACTIVE = 2,
    FLAG_ACTIVE_INHERITED = 3,
    FLAG_SHOW = 4,
    FLAG_SHOW_INHERITED = 5,
    FLAG_CAMERA_CHAIN = 6,
    FLAG_HAS_CHILD_LIST = 7,
    FLAG_INITIAL_FIRST = 8,
    FLAG_FLAGS_CHANGED = 16,
    FLAG_SLOT_CHANGED_FIRST = 17,
};

// Operations of Entity::EditComponentArray.
enum ArrayEdit
{
    ARRAY_APPEND = 1,
    ARRAY_INSERT = 2,
    ARRAY_REMOVE = 3,
    ARRAY_RESIZE = 4,
};

class Entity
{
  public:
    // Creates the record and takes a slot of the World's entity table; parent may be null (the root). It does
    // not enter the entity in the parent's child list (AddChild does). A name over 255 bytes is cut.
    Entity(World& world, const char* name, Entity* parent);
    // The same with the name's length known: its first name_length bytes, which hold no NUL, need no
    // terminator (a reader passes a name where it lies in the file).
    Entity(World& world, const char* name, size_t name_length, Entity* parent);
    // Destroys the entity and its whole subtree.
    ~Entity();

    Entity(const Entity&) = delete;
    Entity& operator=(const Entity&) = delete;

    // An entity made by new lives in a heap block, one made in an entity pool (World::NewEntity) in a block
    // of the pool; each block names where it came from, so delete gives either back.
    static void* operator new(size_t size);
    static void* operator new(size_t size, EntityPool& pool);
    static void operator delete(void* entity);
    static void operator delete(void* entity, EntityPool& pool);
    // The bytes of a pool block that holds one entity.
    static size_t PoolBlockSize();

    // A child appended to the child list; null (one log line) when the entity holds 32767 children, the
    // record would pass 65535 bytes or the entity table is full.
    Entity* AddChild(const char* name);
    // The same with the name's first name_length bytes, which hold no NUL.
    Entity* AddChild(const char* name, size_t name_length);
    // Flags 0, 4 and 2 of an entity AddChild has just made while a file is read, set as SetFlag sets them
    // in turn; false, nothing changed, when the entity is no longer as it was made (SetFlag then).
    bool TakeStartFlags(bool present, bool shown, bool active);

    // Tree and names.
    World& GetWorld() const { return world_; }
    Entity* GetParent() const;
    // Bytes 5-8 of the record; the walks over the tree call it for every entity.
    EntityHandle GetHandle() const
    {
        EntityHandle handle = 0;
        if (record_.Size() >= 9)
        {
            std::memcpy(&handle, record_.Data() + 5, 4);
        }
        return handle;
    }
    static EntityHandle HandleOf(const Entity* entity);
    uint32_t GetChildCount() const { return GetFlag(FLAG_HAS_CHILD_LIST) ? ListedChildCount() : 0; }
    // Null past the child count.
    Entity* GetChild(uint32_t index) const;
    // The child at index from one look at the child list: false past the child count, else true with child
    // set (null for a slot that names no entity). The walks that fetch the parent again after each child,
    // because handlers run there, step through the children with it.
    bool ListedChild(uint32_t index, Entity*& child) const;
    // The same look with the child's slot (0 for none) instead of the entity. Inline: the walks over a
    // presented build call it for every entity.
    bool ListedChildSlot(uint32_t index, uint16_t& slot) const
    {
        slot = 0;
        const uint8_t* slots = nullptr;
        uint32_t count = 0;
        if (!ChildSlots(slots, count) || index >= count)
        {
            return false;
        }
        slot = ChildSlotAt(slots, index);
        return true;
    }
    // The child list in place: count slots of two bytes from slots (read them with ChildSlotAt), valid
    // until the record is next resized. False, and no slots, without a child list.
    bool ChildSlots(const uint8_t*& slots, uint32_t& count) const
    {
        slots = nullptr;
        count = 0;
        if (!GetFlag(FLAG_HAS_CHILD_LIST))
        {
            return false;
        }
        const RecordView view = View();
        const size_t at = view.U16(ChildListFieldOffset());
        if (!view.Contains(at, 2))
        {
            return false;
        }
        // The count word is stored high byte first; a count that runs past the record is cut to the slots
        // that are there.
        const uint32_t stored = ((view.U8(at) << 8) | view.U8(at + 1)) & 0x7FFFu;
        const uint32_t room = static_cast<uint32_t>((view.Size() - at - 2) / 2);
        count = stored < room ? stored : room;
        slots = record_.Data() + at + 2;
        return true;
    }
    static uint16_t ChildSlotAt(const uint8_t* slots, uint32_t index)
    {
        return static_cast<uint16_t>(slots[2 * index] | (slots[2 * index + 1] << 8));
    }
    EngineString GetName() const;
    bool NameEquals(const char* name) const;
    Entity* FindChild(const char* name) const;
    Entity* FindChildByPath(const char* path) const;

    // Components in the record.
    ComponentHandle AddComponent(const char* kind_name);
    // The same for a kind already found (a kind of this World).
    ComponentHandle AddComponent(ComponentType& kind);
    void RemoveComponent(ComponentHandle handle);
    uint8_t* FindComponent(uint32_t kind_index, ComponentHandle* out) const;
    ComponentHandle FindComponentByName(const char* kind_name) const;
    // Every value a build sets goes through here: the count is taken once, the handles read in place.
    uint32_t FindComponentSlot(ComponentHandle handle) const
    {
        const uint32_t count = GetComponentCount();
        const uint8_t* handles = record_.Data() + 12;
        for (uint32_t slot = 0; slot < count; ++slot)
        {
            ComponentHandle stored;
            std::memcpy(&stored, handles + 4 * slot, 4);
            if (stored == handle)
            {
                return slot;
            }
        }
        return COMPONENT_NONE;
    }
    // A count that runs past the record is cut to the handles that are there.
    uint32_t GetComponentCount() const
    {
        const size_t size = record_.Size();
        if (size < 12)
        {
            return 0;
        }
        const uint32_t count = record_.Data()[11];
        const uint32_t room = static_cast<uint32_t>((size - 12) / 4);
        return count < room ? count : room;
    }
    // COMPONENT_NONE past the count.
    ComponentHandle GetComponentHandle(uint32_t slot) const
    {
        ComponentHandle handle = COMPONENT_NONE;
        if (slot < GetComponentCount())
        {
            std::memcpy(&handle, record_.Data() + 12 + 4 * slot, 4);
        }
        return handle;
    }
    void SetComponentsChanged(bool value);
    void NotifyComponents(WorldEvent& event);
    void RenumberInstances(uint32_t kind_index, uint32_t removed_instance);
    void RenumberKinds(uint32_t removed_kind);

    // Pack memberships.
    bool HasPack(uint32_t pack_id) const;
    void AddPack(uint32_t pack_id);
    void RemovePack(const char* pack_name);
    void RenumberPacks(uint32_t removed_id);
    bool HasPackByName(const char* pack_name) const;
    void AddPackByName(const char* pack_name);
    int GetPacks(uint8_t* ids, int maximum) const;

    // Flags.
    bool GetFlag(int flag) const
    {
        const size_t byte = static_cast<size_t>(flag) >> 3;
        return flag >= 0 && flag <= 23 && byte < record_.Size() &&
               ((record_.Data()[byte] >> (flag & 7)) & 1) != 0;
    }
    bool GetInheritedFlag(int flag) const;
    // Whether the entity's own setting of an inherited kind holds (inherited_flags.h): for presence flag 0
    // or the camera chain's flag 6, for activity flag 2, for shown flag 4.
    bool HasOwnSetting(int kind) const;
    void SetFlag(int flag, bool value);
    void MarkComponentChanged(int bit);

    // Variables (attribute codes hold record offsets: resolve again after an edit of the record).
    VariableCode FindVariableCode(const char* name, VariableCode parent);
    VariableCode ComponentVariableCode(const char* name, VariableCode parent, int depth,
                                       const uint16_t* indices, int* status);
    VariableCode ResolveVariablePath(const char* path, VariableCode parent, int depth,
                                     const uint16_t* indices, int* status);
    VariableCode GetElementCode(VariableCode code, uint32_t index);
    uint32_t GetElementCount(VariableCode code);
    VariableCode GetNextVariableCode(VariableCode code);
    // Null for 0 or a code that names nothing; valid until the record or the kind changes.
    const char* GetVariableName(VariableCode code);
    void GetValue(VariableCode code, void* value);
    void SetValue(VariableCode code, const void* value);
    // The value of a whole variable (element 0 of an array) of the component in slot, as SetValue with the
    // component code of slot and variable gives it: the build readers find the slot and the variable once
    // per component and name, and skip making and taking apart a code for each of the values they set.
    void SetComponentValue(uint32_t slot, uint32_t variable, const void* value)
    {
        SetComponentValue(slot, variable, 0, -1, value);
    }
    // The same for the component the caller has already found in slot: its kind and handle. While a build
    // is read a plain value marks nothing, so it goes straight into the instance; any other value takes
    // the general way.
    void SetFoundComponentValue(ComponentType& kind, ComponentHandle handle, uint32_t slot, uint32_t variable,
                                const void* value);
    // An entity_id whose handle names no entity is stored with the handle its path finds; the caller's value
    // gets that handle too, so that it holds what was stored.
    void SetValue(VariableCode code, EntityIdValue* value);

    // Attributes.
    VariableCode AddAttribute(const char* name, uint32_t type, const void* value, VariableCode parent);
    // A string, resource_id or entity_id attribute (handle 0) of the length bytes at text, cut at a NUL among
    // them: what AddAttribute stores for that text, copied once from where the text lies. 0 for other types.
    VariableCode AddTextAttribute(const char* name, uint32_t type, const char* text, size_t length,
                                  VariableCode parent);
    // A binary build gives most entities their components, packs and attributes in one run of records
    // right after their creation. The reader creates the instances and stores the texts itself, then hands
    // the whole run over here: one edit of the record leaves the bytes and the list's end that the same
    // AddComponent, AddPack and top-level AddAttribute / AddTextAttribute calls, in the run's order, leave.
    struct BuiltAttribute
    {
        const char* name; // name_length bytes, no NUL among them
        uint32_t name_length;
        uint32_t type;     // 1 to 6, 8 to 11
        const void* value; // for 1 to 6 and 11: the value's buffer (variable_value.h)
        uint32_t text_id;  // for 8 to 10: the ValuePool id of the text, which the entry takes over
    };
    // The bytes an attribute entry of the type and name takes in the record.
    static uint32_t BuiltAttributeSize(uint32_t type, uint32_t name_length);
    // Whether the entity is as AddChild made it (no component, pack, attribute or child) and its record
    // takes components more handles and list_bytes more bytes within its limits.
    bool TakesBuiltRun(uint32_t components, uint32_t list_bytes) const;
    // The handles in their order, the packs as they were added (the first of each id counts) and the
    // attributes in their order. Only after TakesBuiltRun with at least these sizes. The code of the last
    // attribute, 0 without one.
    VariableCode TakeBuiltRun(const ComponentHandle* handles, uint32_t handle_count, const uint8_t* packs,
                              uint32_t pack_count, const BuiltAttribute* attributes,
                              uint32_t attribute_count);
    // The list bytes such a run appends after the handles (values zero), each attribute's entry at offsets[i];
    // with list null only counted. Their size.
    static uint32_t LayOutBuiltList(uint8_t* list, ValuePool* pool, const uint8_t* packs, uint32_t pack_count,
                                    const BuiltAttribute* attributes, uint32_t attribute_count,
                                    uint32_t* offsets);
    // TakeBuiltRun of a run laid out before into image (LayOutBuiltList), its attributes' values written at
    // their offsets.
    VariableCode TakeBuiltImage(const ComponentHandle* handles, uint32_t handle_count, const uint8_t* image,
                                uint32_t image_size, const BuiltAttribute* attributes, const uint32_t* offsets,
                                uint32_t attribute_count);

    void RemoveAttribute(VariableCode code);
    void RemoveAllAttributes(VariableCode code);
    void EditComponentArray(VariableCode code, const void* value, uint32_t index, int operation);
    void StoreAttributeInitials();
    void RestoreAttributeInitials();
    void CollectAttributeNames(std::vector<EngineString>& names, bool all, const EngineString& prefix,
                               uint32_t start, uint32_t end);

    NodeHandle GetNode() const { return node_; }
    void SetNode(NodeHandle node) { node_ = node; }

    // A copy of the record's bytes; RecordData and RecordSize read them in place.
    std::vector<uint8_t> GetRecord() const
    {
        return std::vector<uint8_t>(record_.Data(), record_.Data() + record_.Size());
    }
    const uint8_t* RecordData() const { return record_.Data(); }
    size_t RecordSize() const { return record_.Size(); }
    uint16_t GetRecordLength() const { return View().U16(9); }
    // Replaces the record by one with delta bytes inserted (delta > 0, zeroed) or removed (delta < 0) at
    // offset and extra zero bytes appended; every stored offset follows. False (one log line, record
    // unchanged) when the record would pass 65535 bytes.
    bool ResizeRecord(int offset, int delta, int extra);

  private:
    RecordView View() { return RecordView(record_); }
    RecordView View() const { return RecordView(const_cast<RecordBuffer&>(record_)); }
    int ChildListFieldOffset() const { return 12 + 4 * View().U8(11); }
    uint32_t ListedChildCount() const;               // with a child list
    uint32_t ListedChildCount(int child_list) const; // of the list at ChildListOffset()
    int ChildListOffset() const;                     // -1 without a child list
    int NameOffset() const;
    int ListStart() const; // the top-level list
    // The size of the entry at at, 0 when it is no entry (list end or malformed).
    int EntrySize(int at) const;
    // The first byte after the list that starts at at.
    int ListEnd(int at) const;
    int NestedListStart(int container) const; // -1 when at holds no container
    int FindEntry(int list, const char* name) const;
    int FindPackEntry(uint32_t pack_id) const;
    // Whether a whole pack membership entry lies at at.
    bool IsPackEntry(int at) const;
    void CorrectOffsets(int list, int offset, int delta, int depth);
    int ListOfCode(VariableCode parent) const; // -1 when the parent code has no list
    VariableCode CodeOfEntry(int at) const;
    // Whether at is the start of an entry of the top-level list or of a nested list below it.
    bool IsEntryOffset(int at) const;
    bool ListHoldsEntry(int list, int at, int depth) const;
    // The entry of an attribute code and its type; -1 when the code names no entry of that type.
    int EntryOfCode(VariableCode code, uint32_t* type, int* element) const;
    VariableCode FinalIndexStep(VariableCode code, int count, const uint16_t* indices, int* status);
    void FreeEntry(int at);
    void CopyListInitials(int list, bool store, int depth);
    void ApplyPresence(bool present);
    // What destruction does to the entity itself before its children go: presence, attributes, components.
    void ReleaseOwn();
    void StartFlagsWhileLoading();
    // Component code fields.
    ComponentType* KindOfSlot(uint32_t slot) const;
    // element is the vector element a float value goes to, -1 for the whole value.
    void SetComponentValue(uint32_t slot, uint32_t variable, uint32_t index, int element, const void* value);

    World& world_;
    RecordBuffer record_;
    NodeHandle node_;
    // Whether a struct or array entry was ever added: only then can a resize move an offset stored in an
    // entry, so only then are the lists walked to correct them.
    // The handles in front of the name and list_bytes bytes at the end, zero unless list_written (the caller
    // then writes every one of them); the list's start.
    uint8_t* TakeBuiltHandles(const ComponentHandle* handles, uint32_t handle_count, uint32_t list_bytes,
                              bool list_written);
    bool holds_containers_ = false;
    // Set by the destruction of an ancestor, which has released the entity and its subtree already: its
    // destructor only leaves the table.
    bool released_ = false;
    // Where the top-level list ends (0: unknown, found by stepping over the entries): every attribute of a
    // build is appended there. Set when the record is made and by each top-level append; every resize at or
    // before it moves it along, as the edits there are whole entries and header fields, never a list's end.
    uint16_t top_list_end_ = 0;
};
