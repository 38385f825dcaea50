// Attribute entries of entity records: walking the lists, adding and removing entries, initial copies and the
// names a save writes.

#include "engine/world/entity.h"

#include "engine/host/base/engine_log.h"
#include "engine/world/entity_layout.h"
#include "engine/world/packed_value.h"
#include "engine/world/world.h"

#include <cstring>

using namespace entity_layout;

namespace
{

// Bit 31 divides the code space: the fixed flag codes such as 0x89000000 have it set, while an
// attribute code keeps its type from bit 26 up and its record offset in the low 16 bits.
bool IsAttributeCode(VariableCode code)
{
    return (code & 0x80000000u) == 0;
}

bool IsAttributeType(uint32_t type)
{
    return (type >= 1 && type <= 12) || (type >= VARIABLE_ARRAY_OF_INTEGER && type <= VARIABLE_ARRAY_OF_RESOURCE_ID);
}

} // namespace

// Adds up the type byte, the value bytes and the name with its NUL: 8 value bytes and the name
// "hp" give 1 + 8 + 2 + 1 = 12. A size of 0 is the stop signal for the list walks, whether the
// list has ended or the entry is malformed.
int Entity::EntrySize(int at) const
{
    // Every walk over a list steps through here: the record's bytes are read directly, each bound checked.
    const size_t size = record_.Size();
    // A list may run up to the last byte of the record, so an offset at the size is a normal list
    // end. The -1 of NestedListStart also ends up here and reads as an empty list.
    if (at < 0 || static_cast<size_t>(at) >= size)
    {
        return 0;
    }
    const uint8_t* data = record_.Data();
    const uint8_t type_byte = data[at];
    // A list has no terminator of its own. It ends where the next area begins, and both a nested
    // list's 0x80 marker and the high byte of the child list's count word have the top bit set.
    if ((type_byte & LIST_END_BIT) != 0)
    {
        return 0;
    }
    const uint32_t type = type_byte & ENTRY_TYPE_MASK;
    if (type == VARIABLE_PACK)
    {
        return static_cast<size_t>(at) + 2 <= size ? 2 : 0;
    }
    const size_t name_at = static_cast<size_t>(at) + 1 + VariableSizeTable[type];
    if (name_at >= size)
    {
        return 0;
    }
    // The search is bounded by the record, so a name without its NUL makes the entry malformed.
    // FindEntry can use strcmp because of this check.
    const void* nul = std::memchr(data + name_at, 0, size - name_at);
    if (nul == nullptr)
    {
        return 0;
    }
    return static_cast<int>(static_cast<const uint8_t*>(nul) - data) + 1 - at;
}

// Returns at itself for an empty list. The walk also stops at a malformed entry, so that offset
// then counts as the end.
int Entity::ListEnd(int at) const
{
    for (int size = EntrySize(at); size > 0; size = EntrySize(at))
    {
        at += size;
    }
    return at;
}

// The entry stores the offset of the marker, and the list starts one byte later. For an empty list
// at the end of the record that start equals the record size, which EntrySize accepts as a list
// end.
int Entity::NestedListStart(int container) const
{
    if (EntrySize(container) == 0 || !IsContainerType(View().U8(container) & ENTRY_TYPE_MASK))
    {
        return -1;
    }
    // A nested list is appended after its container, so its marker always lies behind the entry: a record
    // whose offsets point backwards is read as having no list there, and no walk can run in a circle.
    const int marker = View().U16(container + 1);
    return marker > container && View().Contains(marker, 1) ? marker + 1 : -1;
}

// Parent 0 means the top-level list. Codes with bit 31 set have no list here, and a code whose
// offset holds no container gives -1 as well.
int Entity::ListOfCode(VariableCode parent) const
{
    if (parent == 0)
    {
        return ListStart();
    }
    if (!IsAttributeCode(parent))
    {
        return -1;
    }
    return NestedListStart(static_cast<int>(parent & 0xFFFF));
}

// Searches this one list without going into nested ones. AddAttribute does not look for an
// existing name, so of two equal names the earlier entry is found.
int Entity::FindEntry(int list, const char* name) const
{
    if (list < 0 || name == nullptr)
    {
        return -1;
    }
    const RecordView view = View();
    for (int at = list, size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        const uint32_t type = view.U8(at) & ENTRY_TYPE_MASK;
        if (type == VARIABLE_PACK)
        {
            continue;
        }
        const uint8_t* entry_name = view.Area(at + 1 + VariableSizeTable[type], size - 1 - VariableSizeTable[type]);
        if (entry_name != nullptr && std::strcmp(reinterpret_cast<const char*>(entry_name), name) == 0)
        {
            return at;
        }
    }
    return -1;
}

// Type 3 at offset 0x50 gives 0x0C000050. The offset is part of the code, so an edit that moves
// the entry makes the code stale.
VariableCode Entity::CodeOfEntry(int at) const
{
    return ((View().U8(at) & ENTRY_TYPE_MASK) << 26) + static_cast<uint32_t>(at);
}

// Adapts the marker offsets stored in container entries to an edit of delta bytes at offset. With
// 12 bytes inserted at 60, a marker at 80 becomes 92 and one at 50 stays.
void Entity::CorrectOffsets(int list, int offset, int delta, int depth)
{
    if (depth > MAX_LIST_DEPTH)
    {
        return;
    }
    RecordView view = View();
    for (int at = list, size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        if (!IsContainerType(view.U8(at) & ENTRY_TYPE_MASK))
        {
            continue;
        }
        // The nested start is taken before the field is changed, because NestedListStart reads
        // that same field and would otherwise return the shifted position.
        const int nested = NestedListStart(at);
        const int stored = view.U16(at + 1);
        // A marker exactly at offset moves too: an entry appended to a list that ends at this
        // marker is inserted in front of it.
        if (stored >= offset)
        {
            view.SetU16(at + 1, static_cast<uint16_t>(stored + delta));
        }
        // The nested list is walked in the old record, where it still starts after its old marker.
        if (nested >= 0)
        {
            CorrectOffsets(nested, offset, delta, depth + 1);
        }
    }
}

// Appends an entry at the end of the parent's list and returns its code, or 0 with no entry added
// when the type is unknown, the parent has no list or the record cannot grow. A null value leaves
// the value bytes zero, and a null name is stored as an empty one.
VariableCode Entity::AddAttribute(const char* name, uint32_t type, const void* value, VariableCode parent)
{
    type &= VARIABLE_TYPE_MASK;
    if (!IsAttributeType(type))
    {
        return 0;
    }
    const int list = ListOfCode(parent);
    if (list < 0)
    {
        return 0;
    }
    const bool top_level = parent == 0;
    // The remembered end spares a walk over the whole top-level list; 0 means unknown, and nested
    // lists are always walked.
    const int point = top_level && top_list_end_ != 0 ? top_list_end_ : ListEnd(list);
    const int name_length = name ? static_cast<int>(std::strlen(name)) : 0;
    if (IsContainerType(type))
    {
        // The 4 bytes are the type, the two-byte marker offset and the name's NUL; the extra byte
        // at the record's end becomes the marker. For "pos" at offset 40 of a 40-byte record, 7
        // bytes go in, the marker lands at 47 and the record is 48 long.
        if (!ResizeRecord(point, name_length + 4, 1))
        {
            return 0;
        }
        // The view is taken only now, since the resize has replaced the record's block. The
        // inserted bytes are zero, so the name already has its NUL.
        RecordView view = View();
        const int marker = static_cast<int>(view.Size()) - 1;
        view.SetU8(point, static_cast<uint8_t>(type));
        view.SetU16(point + 1, static_cast<uint16_t>(marker));
        if (name_length > 0)
        {
            std::memcpy(view.Area(point + 3, name_length), name, name_length);
        }
        view.SetU8(marker, NESTED_LIST);
        // Must be set once a container exists, because later resizes walk the lists to correct
        // stored offsets only when it is true.
        holds_containers_ = true;
        if (top_level)
        {
            top_list_end_ = static_cast<uint16_t>(point + name_length + 4);
        }
    }
    else
    {
        const int value_size = VariableSizeTable[type];
        if (!ResizeRecord(point, value_size + name_length + 2, 0))
        {
            return 0;
        }
        RecordView view = View();
        view.SetU8(point, static_cast<uint8_t>(type));
        if (name_length > 0)
        {
            std::memcpy(view.Area(point + 1 + value_size, name_length), name, name_length);
        }
        if (value != nullptr)
        {
            WritePackedValue(world_.GetValuePool(), view.Area(point + 1, value_size), type, -1, value);
        }
        if (top_level)
        {
            top_list_end_ = static_cast<uint16_t>(point + value_size + name_length + 2);
        }
    }
    return (type << 26) + static_cast<uint32_t>(point);
}

// Lets AddAttribute make the entry with a zero value, then puts the text's pool id into it. A null
// text is stored as an empty one.
VariableCode Entity::AddTextAttribute(const char* name, uint32_t type, const char* text, size_t length,
                                      VariableCode parent)
{
    type &= VARIABLE_TYPE_MASK;
    if (!OwnsStrings(type))
    {
        return 0;
    }
    const VariableCode code = AddAttribute(name, type, nullptr, parent);
    uint8_t* area = code != 0 ? View().Area(code & 0xFFFF, 1 + VariableSizeTable[type]) : nullptr;
    if (area == nullptr)
    {
        return code;
    }
    if (text == nullptr)
    {
        text = "";
        length = 0;
    }
    // The value's text id, after the handle for an entity_id (which stays 0 until the fix-up).
    const void* nul = length > 0 ? std::memchr(text, 0, length) : nullptr;
    const size_t kept = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length;
    StoreU32(area + 1 + (type == VARIABLE_ENTITY_ID ? 4 : 0), world_.GetValuePool().SetText(0, text, kept));
    return code;
}

// Gives back what the entry holds in the value pool and leaves the record's bytes alone, so it has
// to run before the entry is cut out.
void Entity::FreeEntry(int at)
{
    const uint32_t type = View().U8(at) & ENTRY_TYPE_MASK;
    if (!OwnsStrings(type) && type != VARIABLE_SCRIPT_CODE)
    {
        return;
    }
    uint8_t* area = View().Area(at + 1, VariableSizeTable[type]);
    if (area == nullptr)
    {
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    FreePackedValue(pool, area, type);
    // The other types keep a second packed value, the initial copy, right behind the current one,
    // and it is freed separately. Script code has just one.
    if (type != VARIABLE_SCRIPT_CODE)
    {
        FreePackedValue(pool, area + PackedValueSize(type), type);
    }
}

// Ignores 0, codes with bit 31 set and pack memberships. A container is emptied recursively before
// its own entry goes.
void Entity::RemoveAttribute(VariableCode code)
{
    if (code == 0 || !IsAttributeCode(code))
    {
        return;
    }
    // This offset stays valid while the elements are removed, because a nested list lies behind
    // its container.
    const int at = static_cast<int>(code & 0xFFFF);
    if (EntrySize(at) == 0 || (View().U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK)
    {
        return;
    }
    if (IsContainerType(View().U8(at) & ENTRY_TYPE_MASK))
    {
        // The elements first; each removal moves the record, so the first element is fetched anew.
        for (uint32_t count = GetElementCount(code); count > 0; --count)
        {
            const int list = NestedListStart(at);
            if (EntrySize(list) == 0)
            {
                break;
            }
            RemoveAttribute(CodeOfEntry(list));
        }
    }
    FreeEntry(at);
    ResizeRecord(at, -EntrySize(at), 0);
}

void Entity::RemoveAllAttributes(VariableCode code)
{
    const int list = ListOfCode(code);
    if (list < 0)
    {
        return;
    }
    // Pack memberships stay; every other entry goes, each time the first one that is left.
    for (int at = list, size = EntrySize(at); size > 0; size = EntrySize(at))
    {
        if ((View().U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK)
        {
            // Only a pack moves the walk forward. After a removal the next entry has slid to the
            // same offset, so at stays.
            at += size;
            continue;
        }
        const uint16_t length = GetRecordLength();
        RemoveAttribute(CodeOfEntry(at));
        if (GetRecordLength() == length)
        {
            break; // nothing could be removed: a malformed entry
        }
    }
}

// Copies between the two halves of each entry's value area: the current value comes first and the
// initial copy starts at half. Storing copies front to back, restoring back to front, and nested
// lists are treated the same way down to the depth limit.
void Entity::CopyListInitials(int list, bool store, int depth)
{
    if (depth > MAX_LIST_DEPTH)
    {
        return;
    }
    ValuePool& pool = world_.GetValuePool();
    for (int at = list, size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        const uint32_t type = View().U8(at) & ENTRY_TYPE_MASK;
        if (IsContainerType(type))
        {
            const int nested = NestedListStart(at);
            if (nested >= 0)
            {
                CopyListInitials(nested, store, depth + 1);
            }
            continue;
        }
        if (type < 1 || type > VARIABLE_RESOURCE_ID || type == VARIABLE_STRUCT)
        {
            continue;
        }
        uint8_t* area = View().Area(at + 1, VariableSizeTable[type]);
        const uint32_t half = PackedValueSize(type);
        if (store)
        {
            CopyPackedValue(pool, area, area + half, type);
        }
        else
        {
            CopyPackedValue(pool, area + half, area, type);
        }
    }
}

void Entity::StoreAttributeInitials()
{
    CopyListInitials(ListStart(), true, 0);
}

void Entity::RestoreAttributeInitials()
{
    CopyListInitials(ListStart(), false, 0);
}

// Appends dotted names in list order, so element "x" of a struct "pos" becomes "pos.x"; containers
// add no name of their own. Without all, only entries with the modified bit are taken. A start of
// 0 means the top-level list, and an end of 0 means no limit.
void Entity::CollectAttributeNames(std::vector<EngineString>& names, bool all, const EngineString& prefix,
                                   uint32_t start, uint32_t end)
{
    const RecordView view = View();
    const int list = start == 0 ? ListStart() : static_cast<int>(start);
    for (int at = list, size = EntrySize(at); size > 0 && (end == 0 || at < static_cast<int>(end));
         at += size, size = EntrySize(at))
    {
        const uint8_t type_byte = view.U8(at);
        const uint32_t type = type_byte & ENTRY_TYPE_MASK;
        if (type == VARIABLE_PACK)
        {
            continue;
        }
        // Asking for one byte is enough, as EntrySize has already found the name's NUL inside the
        // record.
        const char* name = reinterpret_cast<const char*>(view.Area(at + 1 + VariableSizeTable[type], 1));
        const EngineString dotted = prefix.IsEmpty() ? EngineString(name)
                                                     : EngineString::Format("%s.%s", prefix.CStr(), name);
        if (IsContainerType(type))
        {
            const int nested = NestedListStart(at);
            // The container's own modified bit is not consulted, so a changed element is found in
            // any case. The prefix grows with the nesting, and its length limits how deep the walk
            // goes.
            if (nested >= 0 && prefix.Length() < EngineString::FORMAT_LIMIT)
            {
                CollectAttributeNames(names, all, dotted, static_cast<uint32_t>(nested), 0);
            }
            continue;
        }
        if (type != VARIABLE_SCRIPT_CODE && (all || (type_byte & MODIFIED_BIT) != 0))
        {
            names.push_back(dotted);
        }
    }
}
