// The local variables of the running process: the sorted table, arrays, and storing with the conversions.

#include "engine/host/base/name_id.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/machine/value_rules.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
// Both text types keep a char pointer, but only a VALUE_STRING owns its text: ReleaseLocals and
// the stores free it, while the pointer of a VALUE_TABLE_STRING is left alone.
bool IsTextType(int32_t type)
{
    return type == VALUE_STRING || type == VALUE_TABLE_STRING;
}

// Texts are stored as pointers and everything else in 4 bytes, so where pointers take 8 bytes a 3
// by 2 text array needs 48 bytes and a float one 24.
size_t ElementSize(int32_t type)
{
    return IsTextType(type) ? sizeof(char*) : 4;
}

// The flag is set at creation and not derived from the sizes, so a local declared as VALUE_ARRAY
// counts as an array even with a single element.
bool IsArray(const LocalVariable& local)
{
    return local.is_array;
}

// The element number of the indexes, or -1 when they do not address an element of the local.
int ElementNumber(const LocalVariable& local, uint16_t index_count, const uint16_t* indexes)
{
    // A scalar accepts no index or one, whose value is ignored; two indexes are an error.
    if (!IsArray(local))
        return index_count <= 1 ? 0 : -1;
    if (index_count > 2 || (index_count > 0 && indexes == nullptr))
        return -1;
    // A missing index counts as 0, so an array given without indexes addresses its first element.
    // ReadLocal adds its own test to refuse that for reads.
    const uint32_t i = index_count > 0 ? indexes[0] : 0;
    const uint32_t j = index_count > 1 ? indexes[1] : 0;
    if (i >= local.first || j >= local.second)
        return -1;
    // The first index runs fastest: in a 3 by 2 array the indexes 2 and 1 give 2 + 3 * 1 = 5, the
    // last of six elements.
    return static_cast<int>(i + static_cast<uint32_t>(local.first) * j);
}

// The step follows the local's current type, so the storage must exist and the type must be
// settled first. Both text types have the same size, which lets StoreLocal turn one into the other
// in place.
uint8_t* ElementAddress(LocalVariable& local, int element)
{
    return static_cast<uint8_t*>(local.value.elements) + ElementSize(local.type) * element;
}

char* TextAt(const uint8_t* address)
{
    char* text;
    std::memcpy(&text, address, sizeof(text));
    return text;
}

// Replaces the pointer only. A caller that overwrites an owned text has to free the old one
// itself.
void PutText(uint8_t* address, char* text)
{
    std::memcpy(address, &text, sizeof(text));
}
} // namespace

// Binary search through the index, which lists record numbers in strcmp order while the records
// stay in creation order. Without a match it returns the place where the name belongs: among "a",
// "c" and "e", the name "d" ends at slot 2 with found false.
int ScriptMachine::FindLocalSlot(const char* name, bool* found)
{
    *found = false;
    if (locals_ == nullptr || name == nullptr)
        return 0;
    int low = 0;
    int high = locals_->count;
    while (low < high)
    {
        const int middle = (low + high) / 2;
        const int order = std::strcmp(locals_->records[locals_->index[middle]].name, name);
        if (order == 0)
        {
            *found = true;
            return middle;
        }
        if (order < 0)
            low = middle + 1;
        else
            high = middle;
    }
    return low;
}

// Returns a record number, not a slot. Later insertions shift slots but leave record numbers
// valid, so callers may hold on to the result while the process runs.
int ScriptMachine::FindLocal(const char* name)
{
    bool found = false;
    const int slot = FindLocalSlot(name, &found);
    return found ? locals_->index[slot] : -1;
}

int ScriptMachine::LearnNamedLocal(int32_t name_index, const char* name)
{
    const int found = FindLocal(name);
    // A hit is remembered as its record number. A miss is combined with the number of locals at
    // this moment, which ties it to the table as it was before any further local is created.
    locals_->RememberName(name_index, found >= 0 ? static_cast<uint16_t>(found)
                                                 : static_cast<uint16_t>(LOCAL_NAME_MISS | locals_->count));
    return found;
}

uint16_t ScriptMachine::CreateLocal(const char* name, int32_t type, uint16_t first, uint16_t second)
{
    // Capacity is tested before the search, so a full table answers LOCAL_NONE even for a name it
    // already holds.
    if (name == nullptr || locals_ == nullptr || locals_->count >= locals_->capacity)
        return LOCAL_NONE;
    bool found = false;
    const int slot = FindLocalSlot(name, &found);
    if (found)
        return LOCAL_EXISTS;
    return InsertLocal(name, type, first, second, slot);
}

char* ScriptMachine::LocalNameCopy(const char* name, int32_t name_length)
{
    // A call's first locals named by texts of its lent table may defer their names' blocks with it.
    if (deferring_ >= 0 && locals_ == &processes_[deferring_].locals &&
        processes_[deferring_].deferred_locals == locals_->count && IsLentText(name) &&
        memory_.Defer(name,
                      static_cast<int32_t>(
                          (name_length >= 0 ? static_cast<size_t>(name_length) : std::strlen(name)) + 1)))
    {
        // Deferred names form an unbroken run from record 0, because the test above accepts a name
        // only while all earlier ones are deferred. MakeBlocksRealOf depends on this when it
        // copies just the first deferred_locals names.
        ++processes_[deferring_].deferred_locals;
        return const_cast<char*>(name);
    }
    // A negative length means that the caller does not know it; such names, and those over the
    // limit, go through CopyText.
    if (name_length < 0 || name_length > EvaluationStack::TEXT_LIMIT)
        return stack_.CopyText(name);
    // The extra byte is the terminator, which is copied along, so a name passed with its length
    // must end exactly there.
    char* copy = static_cast<char*>(memory_.Alloc(name_length + 1));
    if (copy != nullptr)
        std::memcpy(copy, name, static_cast<size_t>(name_length) + 1);
    return copy;
}

// The slot must come from FindLocalSlot for this same name with no match found. Duplicates are not
// looked for here, and a wrong slot would break the order that the binary search needs.
uint16_t ScriptMachine::InsertLocal(const char* name, int32_t type, uint16_t first, uint16_t second, int slot,
                                    int32_t name_length)
{
    if (name == nullptr || locals_ == nullptr || locals_->count >= locals_->capacity)
        return LOCAL_NONE;
    // The name is obtained before the table is touched, so a failed allocation leaves records,
    // index and count as they were.
    char* copy = LocalNameCopy(name, name_length);
    if (copy == nullptr)
        return LOCAL_NONE;
    const int16_t record = locals_->count;
    LocalVariable& local = locals_->records[record];
    local.name = copy;
    local.type = type;
    local.value.elements = nullptr;
    // A size of 0 becomes 1, so there is at least one element and index 0 is in range.
    local.first = first ? first : 1;
    local.second = second ? second : 1;
    // A VALUE_ARRAY local is an array without an element type yet; it gets its storage at the
    // first store, when the type is known.
    local.is_array = local.first > 1 || type == VALUE_ARRAY;
    // The ranges overlap, hence memmove. With 3 locals and slot 1, the entries at 1 and 2 move to
    // 2 and 3; the capacity test above guarantees the room.
    std::memmove(&locals_->index[slot + 1], &locals_->index[slot], sizeof(int16_t) * (locals_->count - slot));
    locals_->index[slot] = record;
    ++locals_->count;
    if (local.first > 1 && type != VALUE_ARRAY && !AllocLocalArray(static_cast<uint16_t>(record), type))
    {
        // Unsupported element type: the record stays, untyped, so the table keeps its order.
        local.type = VALUE_ARRAY;
    }
    return static_cast<uint16_t>(record);
}

// Changes the local only once the storage exists, so after a failure it keeps its old type and can
// be tried again.
bool ScriptMachine::AllocLocalArray(uint16_t record, int32_t element_type)
{
    LocalVariable& local = locals_->records[record];
    if (element_type != VALUE_INT && element_type != VALUE_FLOAT && element_type != VALUE_STRING &&
        element_type != VALUE_RESOURCEID && element_type != VALUE_TABLE_STRING)
    {
        printer_.ScriptPrint("Unsupported array type %s for %s", ValueTypeName(element_type), local.name);
        error_ = ERROR_VARIABLE;
        return false;
    }
    // The product is taken in 64 bits because two 16-bit sizes of 65535 with 8-byte elements give
    // about 34 billion. The limit is the largest size that fits the allocator's signed 32-bit
    // argument.
    const uint64_t bytes = static_cast<uint64_t>(local.first) * local.second * ElementSize(element_type);
    if (bytes > 0x7FFFFFFF)
        return false;
    void* storage = memory_.Alloc(static_cast<int32_t>(bytes));
    if (storage == nullptr)
        return false;
    // Zeroed text elements are null pointers, which ReleaseLocals skips; numbers start at 0.
    std::memset(storage, 0, static_cast<size_t>(bytes));
    local.type = element_type;
    local.value.elements = storage;
    return true;
}

// Returns 1 when stored, -1 when the variable or its storage cannot be made or its type is
// unsupported, -2 for a null value or a pair of types without a conversion, and -3 for bad
// indexes. An existing local's type decides the conversion, not the value's.
int ScriptMachine::StoreLocal(uint16_t record, const char* name, const void* value, int32_t type,
                              uint16_t index_count, const uint16_t* indexes)
{
    if (record == LOCAL_NONE)
    {
        // A store can create a scalar but not an array, since nothing here tells the array's
        // sizes.
        if (index_count > 0)
        {
            printer_.ScriptPrint("Undefined array %s\n", name ? name : "");
            error_ = ERROR_VARIABLE;
            return -1;
        }
        const int32_t local_type = type == VALUE_VAR_STRING ? VALUE_STRING : type;
        record = CreateLocal(name, local_type, 1, 1);
        if (record == LOCAL_NONE || record == LOCAL_EXISTS)
        {
            printer_.ScriptPrint("Too many local variables\n");
            error_ = ERROR_VARIABLE;
            return -1;
        }
        if (local_type == VALUE_STRING)
            locals_->records[record].value.text = nullptr;
    }
    LocalVariable& local = locals_->records[record];
    // Indexes are checked before an untyped array gets its type, so a bad index leaves it untyped.
    const int element = ElementNumber(local, index_count, indexes);
    if (element < 0)
        return -3;
    const bool array = IsArray(local);
    // The first store fixes the element type for good: an int stored into an untyped array of 4
    // allocates 16 zeroed bytes and makes it an int array.
    if (array && local.type == VALUE_ARRAY)
    {
        const int32_t element_type = type == VALUE_VAR_STRING ? VALUE_STRING : type;
        if (!AllocLocalArray(record, element_type))
            return -1;
    }
    if (value == nullptr)
        return -2;

    // The value's 4 bytes or its text, at the variable or its element.
    uint8_t* scalar = reinterpret_cast<uint8_t*>(&local.value);
    uint8_t* target = array ? ElementAddress(local, element) : scalar;
    const char* text = static_cast<const char*>(value);

    int32_t value_type = type;
    if (value_type == VALUE_VAR_STRING && local.type == VALUE_STRING)
        value_type = VALUE_STRING;
    if (local.type == value_type ||
        (value_type == VALUE_VAR_STRING && !array && local.type == VALUE_VAR_STRING))
    {
        switch (local.type)
        {
        case VALUE_INT:
        case VALUE_FLOAT:
        case VALUE_RESOURCEID:
        case VALUE_BOOLEAN:
            std::memcpy(target, value, 4);
            return 1;
        case VALUE_STRING:
        case VALUE_VAR_STRING:
        {
            // The copy is made before the old text is freed, because the value may be the very
            // text this variable holds, as when it is assigned to itself.
            char* copy = stack_.CopyText(text);
            memory_.Free(TextAt(target));
            PutText(target, copy);
            local.type = VALUE_STRING;
            return 1;
        }
        case VALUE_TABLE_STRING:
            // Only the pointer is kept, so the text must outlive the local or be moved with it, as
            // MakeBlocksRealOf does for scalars.
            PutText(target, const_cast<char*>(text));
            return 1;
        default:
            printer_.ScriptPrint("Unsupported variable type (%s, %s).", local.name,
                                 ValueTypeName(local.type));
            error_ = ERROR_VARIABLE;
            return -1;
        }
    }
    // Numbers convert in this direction only: a float stored into an int local matches no rule and
    // ends with -2.
    if (local.type == VALUE_FLOAT && type == VALUE_INT)
    {
        const float converted = value_rules::ToFloat(*static_cast<const int32_t*>(value));
        std::memcpy(target, &converted, 4);
        return 1;
    }
    if (local.type == VALUE_STRING && (type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING))
    {
        char* copy = stack_.CopyText(text);
        memory_.Free(TextAt(target));
        PutText(target, copy);
        return 1;
    }
    if (local.type == VALUE_RESOURCEID && type == VALUE_STRING)
    {
        const uint32_t id = HashName(text);
        std::memcpy(target, &id, 4);
        return 1;
    }
    if (local.type == VALUE_TABLE_STRING && (type == VALUE_STRING || type == VALUE_VAR_STRING))
    {
        // One type serves the whole array, so every element needs a text of its own before the
        // type changes; otherwise ReleaseLocals would free pointers into the name table.
        if (array)
        {
            const int elements = local.first * local.second;
            for (int e = 0; e < elements; ++e)
                PutText(ElementAddress(local, e), stack_.CopyText(TextAt(ElementAddress(local, e))));
        }
        local.type = VALUE_STRING;
        char* copy = stack_.CopyText(text);
        // The loop above has just given the target element its own copy, which is dropped here. A
        // scalar still points at a table text, which is no block of its own.
        if (array)
            memory_.Free(TextAt(target));
        PutText(target, copy);
        return 1;
    }
    return -2;
}

// Frees what the locals own and empties the table, but keeps its record and index arrays for the
// next process in this record.
void ScriptMachine::ReleaseLocals(LocalVariableTable& table, bool report)
{
    // Names still deferred are no blocks to free.
    bool deferred = deferring_ >= 0 && &table == &processes_[deferring_].locals;
    for (int k = 0; k < deferring_depth_ && !deferred; ++k)
        deferred = &table == &processes_[deferring_below_[k]].locals;
    if (deferred)
        memory_.MakeDeferredReal();
    int number = 0;
    for (int r = 0; r < table.count; ++r)
    {
        LocalVariable& local = table.records[r];
        if (local.is_array && local.value.elements != nullptr)
        {
            // The element texts go before the storage, since their pointers are stored in it.
            if (local.type == VALUE_STRING)
            {
                const int elements = local.first * local.second;
                for (int e = 0; e < elements; ++e)
                {
                    char* text = TextAt(ElementAddress(local, e));
                    if (text == nullptr)
                        continue;
                    if (report)
                        printer_.ScriptPrintLevel(0, " %4d: \"%s\"", number++, text);
                    memory_.Free(text);
                }
            }
            if (report)
                printer_.ScriptPrintLevel(0, " %4d: \"%s\"", number++, local.name);
            memory_.Free(local.value.elements);
        }
        else if (local.type == VALUE_STRING && local.value.text != nullptr)
        {
            if (report)
                printer_.ScriptPrintLevel(0, " %4d: \"%s\"", number++, local.value.text);
            memory_.Free(local.value.text);
        }
        local.value.elements = nullptr;
        memory_.Free(local.name);
        local.name = nullptr;
    }
    table.count = 0;
    // Remembered record numbers would otherwise lead the next process to locals that no longer
    // exist.
    table.ForgetNames();
}

// Numbers come back as the address of their 4 bytes, texts as the text pointer itself. An unset
// text is therefore also null, but sets no error.
void* ScriptMachine::ReadLocal(LocalVariable& local, int32_t* type, uint16_t index_count,
                               const uint16_t* indexes, bool silent)
{
    const int element = ElementNumber(local, index_count, indexes);
    if (element < 0 || (IsArray(local) && (index_count < 1 || local.value.elements == nullptr)))
    {
        if (!silent)
        {
            printer_.ScriptPrint("Invalid array index of %s.", local.name);
            error_ = ERROR_VARIABLE;
        }
        return nullptr;
    }
    *type = local.type;
    uint8_t* address =
        IsArray(local) ? ElementAddress(local, element) : reinterpret_cast<uint8_t*>(&local.value);
    switch (local.type)
    {
    case VALUE_INT:
    case VALUE_FLOAT:
    case VALUE_RESOURCEID:
    case VALUE_BOOLEAN:
        return address;
    case VALUE_STRING:
    case VALUE_TABLE_STRING:
        return TextAt(address);
    default:
        if (!silent)
        {
            printer_.ScriptPrint("Unsupported variable type (%s, %s).", local.name,
                                 ValueTypeName(local.type));
            error_ = ERROR_VARIABLE;
        }
        return nullptr;
    }
}

int ScriptMachine::GetLocalDimension(const char* name, int which)
{
    const int record = FindLocal(name);
    if (record < 0 || which < 0 || which > 1)
        return -1;
    const LocalVariable& local = locals_->records[record];
    return which == 0 ? local.first : local.second;
}

int ScriptMachine::GetLocalVector(float out[3], const char* name)
{
    const int record = FindLocal(name);
    if (record < 0)
        return 0;
    LocalVariable& local = locals_->records[record];
    // The size tests come before the pointer test: only with a first size above 1 does the value
    // hold a pointer and not a scalar's float bits.
    if (local.type != VALUE_FLOAT || local.second != 1 || (local.first != 2 && local.first != 3) ||
        local.value.elements == nullptr)
        return 0;
    std::memcpy(out, local.value.elements, 4u * local.first);
    // The codes 4 and 5 stand for two and three floats, the same ones SetLocalVector takes. With
    // two, out[2] is left untouched.
    return local.first == 2 ? 4 : 5;
}

bool ScriptMachine::SetLocalVector(const float values[3], const char* name, int vector_type)
{
    const int record = FindLocal(name);
    if (record < 0 || (vector_type != 4 && vector_type != 5))
        return false;
    LocalVariable& local = locals_->records[record];
    const uint16_t count = vector_type == 4 ? 2 : 3;
    if (local.first != count || local.second != 1)
        return false;
    if (local.type == VALUE_ARRAY && !AllocLocalArray(static_cast<uint16_t>(record), VALUE_FLOAT))
        return false;
    if (local.type != VALUE_FLOAT)
        return false;
    // Storage is certain here: an array whose allocation failed keeps the type VALUE_ARRAY and was
    // retried above.
    std::memcpy(local.value.elements, values, 4u * count);
    return true;
}

int ScriptMachine::CopyScriptString(char** out, const char* text)
{
    *out = stack_.CopyText(text);
    return *out ? static_cast<int>(std::strlen(*out)) : 0;
}

float ScriptMachine::SplitFloat(float value, float* integral)
{
    float whole = 0.0f;
    // Both parts carry the sign of the value: -2.75 splits into -2 and -0.75.
    const float fraction = std::modf(value, &whole);
    if (integral)
        *integral = whole;
    return fraction;
}

void ScriptMachine::DumpLocals()
{
    std::printf("local variables dump:\n");
    if (locals_ == nullptr)
        return;
    for (int r = 0; r < locals_->count; ++r)
        std::printf("%-32.32s value: %d\n", locals_->records[r].name, locals_->records[r].value.i);
}
