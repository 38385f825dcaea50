// Entity variables: resolving names and paths to VariableCodes, and reading and writing through them.

#include "engine/world/entity.h"

#include "engine/world/entity_layout.h"
#include "engine/world/packed_value.h"
#include "engine/world/world.h"

#include <cstring>
#include <string>

using namespace entity_layout;
namespace vc = variable_code;

namespace
{

// Both tables share one order, and GetVariableName picks the name with flag / 2, so the order also
// has to follow the flag numbers.
const char* const FLAG_NAMES[3] = {"present", "active", "show"};
const VariableCode FLAG_CODES[3] = {CODE_PRESENT, CODE_ACTIVE, CODE_SHOW};

} // namespace

// Here, beside the resolving and the value access that call it for every value a build sets.
ComponentType* Entity::KindOfSlot(uint32_t slot) const
{
    // Gives null for an empty slot as well as for an unknown kind, so callers test the result
    // before they use it.
    const ComponentHandle handle = GetComponentHandle(slot);
    return handle == COMPONENT_NONE ? nullptr : world_.GetComponentType(handle >> 16);
}

// Steps from entry to entry and into nested lists, because an offset by itself cannot tell the
// start of an entry from a byte inside a name or value. An entry size of 0 or less ends a list.
bool Entity::ListHoldsEntry(int list, int at, int depth) const
{
    if (depth > MAX_LIST_DEPTH)
    {
        return false;
    }
    for (int entry = list, size = EntrySize(entry); size > 0; entry += size, size = EntrySize(entry))
    {
        if (entry == at)
        {
            return true;
        }
        const int nested = NestedListStart(entry);
        if (nested >= 0 && ListHoldsEntry(nested, at, depth + 1))
        {
            return true;
        }
    }
    return false;
}

// Checks an offset taken from a code before it is used. Codes hold positions in the record, and
// these shift when something in front of them is inserted or removed.
bool Entity::IsEntryOffset(int at) const
{
    return ListHoldsEntry(ListStart(), at, 0);
}

// Turns an attribute code into the offset of its entry, or -1. On success type is the type stored
// in the entry, and element is the vector element meant, or -1 for the whole value.
int Entity::EntryOfCode(VariableCode code, uint32_t* type, int* element) const
{
    if (code == 0 || vc::IsComponent(code))
    {
        return -1;
    }
    const int at = static_cast<int>(vc::Offset(code));
    if (!IsEntryOffset(at))
    {
        return -1;
    }
    const uint32_t entry_type = View().U8(at) & ENTRY_TYPE_MASK;
    const uint32_t code_type = vc::AttributeType(code);
    *element = -1;
    // A float code on a vector entry means one of its floats: on a vector of length 3, elements 0
    // to 2 pass and 3 is refused. In other cases the types must agree, which also catches many
    // outdated codes.
    if (code_type == VARIABLE_FLOAT && IsVectorType(entry_type))
    {
        *element = static_cast<int>(vc::Element(code));
        if (static_cast<uint32_t>(*element) >= VectorLength(entry_type))
        {
            return -1;
        }
    }
    else if (code_type != entry_type)
    {
        return -1;
    }
    *type = entry_type;
    return at;
}

// Flags and component variables are tried before the record's list, so they hide an attribute of
// the same name.
VariableCode Entity::FindVariableCode(const char* name, VariableCode parent)
{
    int status = 0;
    const VariableCode code = ComponentVariableCode(name, parent, 0, nullptr, &status);
    if (code != 0)
    {
        return code;
    }
    // A component variable has no list of named members to search.
    if (parent != 0 && vc::IsComponent(parent))
    {
        return 0;
    }
    const int at = FindEntry(ListOfCode(parent), name);
    return at < 0 ? 0 : CodeOfEntry(at);
}

// With parent 0 the name is looked up among the flags and then the components in slot order;
// otherwise slot and variable come from parent and the name is not used. depth counts the indices:
// none for the variable itself, one for an array element or a vector's float, two for a float of a
// vector in an array. On failure the result is 0 and status holds the reason.
VariableCode Entity::ComponentVariableCode(const char* name, VariableCode parent, int depth,
                                           const uint16_t* indices, int* status)
{
    int local = 0;
    status = status ? status : &local;
    *status = RESOLVE_NOT_FOUND;
    if (depth > 2 || depth < 0 || (depth > 0 && indices == nullptr))
    {
        return 0;
    }
    uint32_t slot = 0;
    uint32_t variable = 0;
    if (parent == 0)
    {
        for (int f = 0; name != nullptr && f < 3; ++f)
        {
            if (std::strcmp(name, FLAG_NAMES[f]) == 0)
            {
                *status = RESOLVE_OK;
                return FLAG_CODES[f];
            }
        }
        bool found = false;
        const uint32_t count = GetComponentCount();
        // Slots above vc::MAX_SLOT are not searched, as a code has no room for them. The loop
        // still counts up after the turn that finds the name.
        for (slot = 0; !found && name != nullptr && slot < count && slot <= vc::MAX_SLOT; ++slot)
        {
            const ComponentType* kind = KindOfSlot(slot);
            variable = kind ? kind->FindVariable(name) : VARIABLE_INDEX_NONE;
            // An index from MAX_KIND_VARIABLES upwards counts as not found, VARIABLE_INDEX_NONE
            // included.
            found = variable < MAX_KIND_VARIABLES;
        }
        if (!found)
        {
            return 0;
        }
        // Takes back the extra step of the loop: a variable found in slot 2 leaves it with slot at
        // 3.
        --slot;
    }
    else
    {
        // Attribute codes and flag codes name no component slot, so nothing could be read from
        // them below.
        if (!vc::IsComponent(parent) || vc::FlagOf(parent) >= 0)
        {
            return 0;
        }
        slot = vc::Slot(parent);
        variable = vc::Variable(parent);
    }
    const ComponentType* kind = KindOfSlot(slot);
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(variable) : nullptr;
    if (descriptor == nullptr)
    {
        return 0;
    }
    const uint32_t type = descriptor->Type();
    const bool array = IsArrayType(type);
    const uint32_t base = ElementTypeOf(type);
    // A parent code without the array bit cannot take an array index.
    const bool parent_array = parent == 0 || vc::IsArray(parent);
    const uint32_t instance = GetComponentHandle(slot) & 0xFFFF;
    const uint32_t count = array ? kind->GetArrayCount(instance, variable) : 0;
    VariableCode code = 0;
    if (depth == 0)
    {
        // The index part is 0, so the code of a whole array is also the code of its first element.
        code = vc::MakeComponent(array, base, 0, slot, variable, 0);
    }
    else if (depth == 1 && array && parent_array)
    {
        // The index has to lie within the instance's present count and also fit the index bits of
        // a code.
        if (indices[0] >= count || indices[0] > vc::MAX_INDEX)
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        code = vc::MakeComponent(true, base, 0, slot, variable, indices[0]);
    }
    else if (depth == 1)
    {
        // A single index on a variable that is no array is meaningful just for a vector, where it
        // picks one float.
        if (array || !IsVectorType(type))
        {
            return 0;
        }
        if (indices[0] >= VectorLength(type))
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        // The type becomes float although the variable is a vector; GetValue and SetComponentValue
        // recognise a single element by that mismatch.
        code = vc::MakeComponent(false, VARIABLE_FLOAT, indices[0], slot, variable, 0);
    }
    else
    {
        if (!array || !parent_array)
        {
            return 0;
        }
        if (indices[0] >= count || indices[0] > vc::MAX_INDEX)
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        if (!IsVectorType(base))
        {
            return 0;
        }
        if (indices[1] >= VectorLength(base))
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        // The order of the arguments is turned round: indices 4 and 1 mean array element 4 and its
        // float 1, so indices[1] is passed as the element and indices[0] as the index.
        code = vc::MakeComponent(true, VARIABLE_FLOAT, indices[1], slot, variable, indices[0]);
    }
    *status = RESOLVE_OK;
    return code;
}

// Applies the indices that remain once the names are resolved. Component codes go on to
// ComponentVariableCode; for attributes each index goes one list deeper, and a vector's float can
// be chosen by the last index alone.
VariableCode Entity::FinalIndexStep(VariableCode code, int count, const uint16_t* indices, int* status)
{
    if (count == 0)
    {
        *status = RESOLVE_OK;
        return code;
    }
    if (vc::IsComponent(code))
    {
        return ComponentVariableCode(nullptr, code, count, indices, status);
    }
    *status = RESOLVE_OUT_OF_RANGE;
    // The status stays at out of range from here on, so the index tests below can return 0 without
    // setting it.
    uint32_t type = 0;
    int element = -1;
    int at = EntryOfCode(code, &type, &element);
    // A code that already means one float of a vector cannot be indexed further.
    if (at < 0 || element >= 0)
    {
        *status = RESOLVE_NOT_FOUND;
        return 0;
    }
    for (int k = 0; k < count; ++k)
    {
        type = View().U8(at) & ENTRY_TYPE_MASK;
        if (IsArrayType(type))
        {
            const VariableCode next = GetElementCode(CodeOfEntry(at), indices[k]);
            if (next == 0)
            {
                return 0;
            }
            // The element found becomes the entry that the next index applies to.
            at = static_cast<int>(vc::Offset(next));
            continue;
        }
        // Indices are left over, but this entry is no array that they could lead into.
        if (k != count - 1)
        {
            return 0;
        }
        if (IsVectorType(type))
        {
            if (indices[k] >= VectorLength(type))
            {
                return 0;
            }
            *status = RESOLVE_OK;
            return vc::MakeAttributeElement(static_cast<uint32_t>(at), indices[k]);
        }
        // A single value behaves like an array of one: index 0 is the value itself, any other is
        // out of range.
        if (indices[k] != 0)
        {
            return 0;
        }
        *status = RESOLVE_OK;
        return CodeOfEntry(at);
    }
    *status = RESOLVE_OK;
    return CodeOfEntry(at);
}

// Follows names separated by dots and index groups from parent, then applies the depth indices of
// the caller. For "items[2].name", "items" is resolved alone, [2] picks its third element, and
// "name" is resolved by a further call with that element as parent.
VariableCode Entity::ResolveVariablePath(const char* path, VariableCode parent, int depth, const uint16_t* indices,
                                         int* status)
{
    int local = 0;
    status = status ? status : &local;
    *status = RESOLVE_NOT_FOUND;
    if (depth < 0 || depth > MAX_PATH_INDICES || (depth > 0 && indices == nullptr))
    {
        return 0;
    }
    // An empty path applies the indices to parent itself; the index run below uses this to reach
    // its element.
    if (path == nullptr || path[0] == '\0')
    {
        return FinalIndexStep(parent, depth, indices, status);
    }
    VariableCode current = parent;
    const char* p = path;
    // Becomes true once a name has not matched a flag or component variable; from then on names
    // are looked up in the record's lists alone.
    bool list_chosen = false;
    // A path that begins with an index group skips the names and indexes parent.
    while (*p != '[')
    {
        const char* end = p;
        while (*end != '\0' && *end != '.' && *end != '[')
        {
            ++end;
        }
        const std::string step(p, end);
        if (*end == '[')
        {
            // A step before an index run is resolved on its own.
            current = ResolveVariablePath(step.c_str(), current, 0, nullptr, status);
            *status = RESOLVE_NOT_FOUND;
            if (current == 0)
            {
                return 0;
            }
            p = end;
            break;
        }
        if (!list_chosen)
        {
            int component_status = RESOLVE_NOT_FOUND;
            const bool last = *end == '\0';
            // The caller's indices belong to the end of the path, so they are passed along with
            // the last name only.
            const VariableCode code = ComponentVariableCode(step.c_str(), current, last ? depth : 0,
                                                            last ? indices : nullptr, &component_status);
            if (code != 0)
            {
                // A component variable takes no further name step.
                *status = last ? RESOLVE_OK : RESOLVE_NOT_FOUND;
                return last ? code : 0;
            }
            // The variable exists but the index is too large. Going on would search for an
            // attribute of the same name and lose that reason.
            if (component_status == RESOLVE_OUT_OF_RANGE)
            {
                *status = RESOLVE_OUT_OF_RANGE;
                return 0;
            }
            // Neither a component variable nor an entry without a list has members in which the
            // name could be found.
            if (current != 0 && (vc::IsComponent(current) || ListOfCode(current) < 0))
            {
                return 0;
            }
            list_chosen = true;
        }
        const int at = FindEntry(ListOfCode(current), step.c_str());
        if (at < 0)
        {
            return 0;
        }
        const VariableCode code = CodeOfEntry(at);
        if (*end == '\0')
        {
            return FinalIndexStep(code, depth, indices, status);
        }
        // More names follow, so this entry must be a container.
        if (!IsContainerType(View().U8(at) & ENTRY_TYPE_MASK))
        {
            return 0;
        }
        current = code;
        p = end + 1;
    }
    // The index run: "[" digits "]" groups, joined directly or by "." before the next "[".
    uint16_t run[MAX_PATH_INDICES];
    int count = 0;
    while (*p == '[')
    {
        ++p;
        uint32_t value = 0;
        bool too_large = false;
        while (*p >= '0' && *p <= '9')
        {
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            // Held at one above the maximum, so that a long row of digits cannot overflow value
            // while the closing bracket is still being looked for.
            if (value > vc::MAX_INDEX)
            {
                too_large = true;
                value = vc::MAX_INDEX + 1;
            }
            ++p;
        }
        if (*p != ']')
        {
            return 0;
        }
        ++p;
        // Reported after the bracket test, so a broken group counts as not found and not as out of
        // range.
        if (too_large)
        {
            *status = RESOLVE_OUT_OF_RANGE;
            return 0;
        }
        if (count == MAX_PATH_INDICES)
        {
            return 0; // longer runs are not addressable
        }
        run[count++] = static_cast<uint16_t>(value);
        // Skips the dot, so "[1].[2]" reads like "[1][2]".
        if (*p == '.' && p[1] == '[')
        {
            ++p;
        }
    }
    // More names follow the run, so its element is resolved first and becomes the parent of the
    // rest.
    if (*p == '.' && p[1] != '\0')
    {
        const VariableCode element = ResolveVariablePath(nullptr, current, count, run, status);
        if (element == 0)
        {
            return 0;
        }
        if (vc::IsComponent(element))
        {
            // The element of a component array has no members to name.
            *status = RESOLVE_NOT_FOUND;
            return 0;
        }
        return ResolveVariablePath(p + 1, element, depth, indices, status);
    }
    // Something other than a further name follows the last bracket, as in "a[1]b" or a closing
    // dot.
    if (*p != '\0')
    {
        *status = RESOLVE_NOT_FOUND;
        return 0;
    }
    if (count + depth > MAX_PATH_INDICES)
    {
        return 0;
    }
    // The caller's indices continue those of the path: "m[2]" with the index 1 means m[2][1].
    for (int i = 0; i < depth; ++i)
    {
        run[count++] = indices[i];
    }
    return FinalIndexStep(current, count, run, status);
}

VariableCode Entity::GetElementCode(VariableCode code, uint32_t index)
{
    if (vc::IsComponent(code))
    {
        if (!vc::IsArray(code) || vc::FlagOf(code) >= 0)
        {
            return 0;
        }
        // The index takes the lowest bits of a component code, so another element is reached by
        // replacing them.
        return (code & ~vc::MAX_INDEX) | (index & vc::MAX_INDEX);
    }
    const int list = ListOfCode(code);
    // Code 0 stands for the top-level list, which has no entry of its own to check.
    if (list < 0 || (code != 0 && !IsEntryOffset(static_cast<int>(vc::Offset(code)))))
    {
        return 0;
    }
    uint32_t position = 0;
    for (int at = list, size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        // Pack entries are not counted: behind two packs, index 0 is the first attribute.
        if ((View().U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK)
        {
            continue;
        }
        if (position++ == index)
        {
            return CodeOfEntry(at);
        }
    }
    return 0;
}

// Counts by the same rules as GetElementCode, so for an attribute list the valid indices run from
// 0 to the count less one.
uint32_t Entity::GetElementCount(VariableCode code)
{
    if (vc::IsComponent(code))
    {
        if (!vc::IsArray(code) || vc::FlagOf(code) >= 0)
        {
            return 0;
        }
        const ComponentType* kind = KindOfSlot(vc::Slot(code));
        return kind ? kind->GetArrayCount(GetComponentHandle(vc::Slot(code)) & 0xFFFF, vc::Variable(code)) : 0;
    }
    const int list = ListOfCode(code);
    if (list < 0 || (code != 0 && !IsEntryOffset(static_cast<int>(vc::Offset(code)))))
    {
        return 0;
    }
    uint32_t count = 0;
    for (int at = list, size = EntrySize(at); size > 0; at += size, size = EntrySize(at))
    {
        count += (View().U8(at) & ENTRY_TYPE_MASK) == VARIABLE_PACK ? 0 : 1;
    }
    return count;
}

// Gives the next element of a component array or the next entry of the same list, and 0 at the
// end. For attributes the record must not have shifted since the code was made.
VariableCode Entity::GetNextVariableCode(VariableCode code)
{
    if (code == 0)
    {
        return 0;
    }
    if (vc::IsComponent(code))
    {
        if (!vc::IsArray(code) || vc::FlagOf(code) >= 0)
        {
            return 0;
        }
        // Adding 1 to the code raises the index in its lowest bits; the count test keeps it from
        // running past the array.
        return vc::Index(code) + 1 < GetElementCount(code) ? code + 1 : 0;
    }
    const int at = static_cast<int>(vc::Offset(code));
    if (!IsEntryOffset(at))
    {
        return 0;
    }
    for (int next = at + EntrySize(at), size = EntrySize(next); size > 0; next += size, size = EntrySize(next))
    {
        if ((View().U8(next) & ENTRY_TYPE_MASK) != VARIABLE_PACK)
        {
            return CodeOfEntry(next);
        }
    }
    return 0;
}

// For an attribute the result points into the record itself, so it holds only until the record
// changes. Pack entries have no name and give null.
const char* Entity::GetVariableName(VariableCode code)
{
    if (code == 0)
    {
        return nullptr;
    }
    const int flag = vc::FlagOf(code);
    if (flag >= 0)
    {
        return FLAG_NAMES[flag / 2];
    }
    if (vc::IsComponent(code))
    {
        const ComponentType* kind = KindOfSlot(vc::Slot(code));
        const VariableDescriptor* descriptor = kind ? kind->GetVariable(vc::Variable(code)) : nullptr;
        return descriptor ? descriptor->name.CStr() : nullptr;
    }
    const int at = static_cast<int>(vc::Offset(code));
    if (!IsEntryOffset(at))
    {
        return nullptr;
    }
    const uint32_t type = View().U8(at) & ENTRY_TYPE_MASK;
    // The name follows the type byte and the value: with a 4-byte value it starts at at + 5.
    return type == VARIABLE_PACK ? nullptr
                                 : reinterpret_cast<const char*>(View().Area(at + 1 + VariableSizeTable[type], 1));
}

// value must have room for the type that the code names: one byte for a flag, four for a single
// float of a vector, an EntityIdValue for an entity id. A code that leads nowhere leaves it
// untouched.
void Entity::GetValue(VariableCode code, void* value)
{
    if (code == 0 || value == nullptr)
    {
        return;
    }
    const int flag = vc::FlagOf(code);
    if (flag >= 0)
    {
        *static_cast<uint8_t*>(value) = GetFlag(flag) ? 1 : 0;
        return;
    }
    if (vc::IsComponent(code))
    {
        const uint32_t slot = vc::Slot(code);
        ComponentType* kind = KindOfSlot(slot);
        const VariableDescriptor* descriptor = kind ? kind->GetVariable(vc::Variable(code)) : nullptr;
        if (descriptor == nullptr)
        {
            return;
        }
        const uint32_t instance = GetComponentHandle(slot) & 0xFFFF;
        const uint32_t type = IsArrayType(descriptor->Type()) ? ElementTypeOf(descriptor->Type()) : descriptor->Type();
        if (vc::ComponentTypeBits(code) == VARIABLE_FLOAT && IsVectorType(type))
        {
            // The kind hands out whole values, so the vector is read into a local copy and the
            // wanted float taken from there.
            float vector[4] = {};
            kind->GetInstanceValue(instance, vc::Variable(code), vector, vc::Index(code));
            std::memcpy(value, &vector[vc::Element(code)], 4);
            return;
        }
        kind->GetInstanceValue(instance, vc::Variable(code), value, vc::Index(code));
        return;
    }
    uint32_t type = 0;
    int element = -1;
    const int at = EntryOfCode(code, &type, &element);
    if (at < 0 || IsContainerType(type) || type == VARIABLE_PACK || type == VARIABLE_NONE)
    {
        return;
    }
    const uint8_t* area = View().Area(at + 1, VariableSizeTable[type]);
    ReadPackedValue(world_.GetValuePool(), area, type, element, value);
    if (type == VARIABLE_ENTITY_ID)
    {
        EntityIdValue* id = static_cast<EntityIdValue*>(value);
        // A handle without a living entity is looked up again by its path. The new handle goes
        // into the caller's copy; the record keeps the old one.
        if (world_.GetEntity(id->handle) == nullptr)
        {
            id->handle = HandleOf(world_.FindEntityByPath(id->path.CStr()));
        }
    }
}

void Entity::SetValue(VariableCode code, const void* value)
{
    if (code == 0 || value == nullptr)
    {
        return;
    }
    const int flag = vc::FlagOf(code);
    if (flag >= 0)
    {
        SetFlag(flag, *static_cast<const uint8_t*>(value) != 0);
        return;
    }
    if (vc::IsComponent(code))
    {
        // A plain float variable yields an element here as well; SetComponentValue uses it for
        // vectors only.
        const int element =
            vc::ComponentTypeBits(code) == VARIABLE_FLOAT ? static_cast<int>(vc::Element(code)) : -1;
        SetComponentValue(vc::Slot(code), vc::Variable(code), vc::Index(code), element, value);
        return;
    }
    uint32_t type = 0;
    int element = -1;
    const int at = EntryOfCode(code, &type, &element);
    if (at < 0)
    {
        return;
    }
    RecordView view = View();
    if (!world_.IsBuildReading())
    {
        // The bit lies outside ENTRY_TYPE_MASK, so the entry's type still reads the same.
        view.SetU8(at, static_cast<uint8_t>(view.U8(at) | MODIFIED_BIT));
    }
    // These entries have no plain value to write; for them the mark above is the whole effect.
    if (IsContainerType(type) || type == VARIABLE_PACK || type == VARIABLE_NONE)
    {
        return;
    }
    uint8_t* area = view.Area(at + 1, VariableSizeTable[type]);
    if (type == VARIABLE_ENTITY_ID)
    {
        // Works on a copy, as the caller's value is const; the overload that takes an
        // EntityIdValue pointer also gives the handle back to the caller.
        EntityIdValue id = *static_cast<const EntityIdValue*>(value);
        if (world_.GetEntity(id.handle) == nullptr)
        {
            id.handle = HandleOf(world_.FindEntityByPath(id.path.CStr()));
        }
        WritePackedValue(world_.GetValuePool(), area, type, -1, &id);
        return;
    }
    WritePackedValue(world_.GetValuePool(), area, type, element, value);
}

void Entity::SetComponentValue(uint32_t slot, uint32_t variable, uint32_t index, int element,
                               const void* value)
{
    ComponentType* kind = KindOfSlot(slot);
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(variable) : nullptr;
    if (descriptor == nullptr || value == nullptr)
    {
        return;
    }
    const uint32_t instance = GetComponentHandle(slot) & 0xFFFF;
    const uint32_t descriptor_type = descriptor->Type();
    if (descriptor_type == VARIABLE_SCRIPT_CODE)
    {
        kind->SetInstanceValue(instance, variable, value, 0); // the shared default, no marks
        return;
    }
    const bool array = IsArrayType(descriptor_type);
    // Tested before the mark is set, so a write beyond the array leaves no trace.
    if (array && index >= kind->GetArrayCount(instance, variable))
    {
        return;
    }
    if (!world_.IsBuildReading())
    {
        // Bit 0 belongs to the entity's own settings, so slot 0 marks bit 1.
        MarkComponentChanged(static_cast<int>(slot) + 1);
    }
    const uint32_t type = array ? ElementTypeOf(descriptor_type) : descriptor_type;
    if (element >= 0 && IsVectorType(type))
    {
        // Reads the whole vector, replaces one float and writes it back, which keeps the other
        // elements.
        float vector[4] = {};
        kind->GetInstanceValue(instance, variable, vector, index);
        std::memcpy(&vector[element], value, 4);
        kind->SetInstanceValue(instance, variable, vector, index);
        return;
    }
    kind->SetInstanceValue(instance, variable, value, index);
}

// A shorter way for a caller that already holds the kind and the handle; both must belong to the
// given slot. While a build is read, a single value needs no slot lookup and no mark and goes
// straight to the kind. Everything else takes the full checks of SetComponentValue.
void Entity::SetFoundComponentValue(ComponentType& kind, ComponentHandle handle, uint32_t slot,
                                    uint32_t variable, const void* value)
{
    const VariableDescriptor* descriptor = kind.GetVariable(variable);
    const uint32_t type = descriptor != nullptr ? descriptor->Type() : VARIABLE_NONE;
    if (world_.IsBuildReading() && value != nullptr && type != VARIABLE_NONE &&
        type != VARIABLE_SCRIPT_CODE && !IsArrayType(type))
    {
        kind.SetInstanceValue(handle & 0xFFFF, variable, value, 0);
        return;
    }
    SetComponentValue(slot, variable, value);
}

void Entity::SetValue(VariableCode code, EntityIdValue* value)
{
    const uint32_t type = vc::IsComponent(code) ? vc::ComponentTypeBits(code) : vc::AttributeType(code);
    // Stores the handle found by path in the caller's own value before it is written.
    if (value != nullptr && type == VARIABLE_ENTITY_ID && world_.GetEntity(value->handle) == nullptr)
    {
        value->handle = HandleOf(world_.FindEntityByPath(value->path.CStr()));
    }
    // The cast selects the const void* overload; without it this method would call itself without
    // end.
    SetValue(code, static_cast<const void*>(value));
}

// index is the position for an insertion or removal and the new count for a resize. An append does
// not use it and inserts at the present count instead.
void Entity::EditComponentArray(VariableCode code, const void* value, uint32_t index, int operation)
{
    if (!vc::IsComponent(code) || !vc::IsArray(code) || vc::FlagOf(code) >= 0)
    {
        return;
    }
    const uint32_t slot = vc::Slot(code);
    ComponentType* kind = KindOfSlot(slot);
    const uint32_t variable = vc::Variable(code);
    const VariableDescriptor* descriptor = kind ? kind->GetVariable(variable) : nullptr;
    // The array bit of the code is not enough: the slot may hold a different kind than when the
    // code was made.
    if (descriptor == nullptr || !IsArrayType(descriptor->Type()))
    {
        return;
    }
    const uint32_t instance = GetComponentHandle(slot) & 0xFFFF;
    switch (operation)
    {
    case ARRAY_APPEND:
        kind->InsertArrayElement(instance, variable, value, kind->GetArrayCount(instance, variable));
        break;
    case ARRAY_INSERT:
        kind->InsertArrayElement(instance, variable, value, index);
        break;
    case ARRAY_REMOVE:
        kind->RemoveArrayElement(instance, variable, index);
        break;
    case ARRAY_RESIZE:
        kind->ResizeArray(instance, variable, index);
        break;
    default:
        break;
    }
}
