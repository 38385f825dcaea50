/*
 * Holds a script process's operands as typed entries, turning them between values, variable names
 * and identifiers as instructions ask. Pushes fill a new entry at the top; pops lower the count
 * behind top_ and read the entry just above it, so a popped slot stays readable until it is
 * reused. A type mismatch prints a message, sets error_ and returns a stand-by value instead of
 * throwing. Some entries own their text or index list and others only point at text kept
 * elsewhere, so most methods here move, copy or free by type. Arguments can finally be packed into
 * a record that lives apart from the stack.
 */
#include "engine/script/machine/evaluation_stack.h"

#include "engine/script/machine/script_memory.h"
#include "engine/script/machine/script_printer.h"

#include <cstddef>
#include <cstring>

namespace
{
// True for the two string types whose entry holds a pointer it was given, with no copy made.
bool IsTextReference(int32_t type)
{
    return type == VALUE_TABLE_STRING || type == VALUE_VAR_STRING;
}

// Makes a referenced text look like any other string to callers of top_type, pop_value and
// top_value. Whoever must tell them apart uses top_raw_type or top_value_any.
int32_t ReportedType(int32_t type)
{
    return IsTextReference(type) ? VALUE_STRING : type;
}

// Copies the bytes because p may lie at an odd address, where reading a uint16_t directly is not
// portable.
uint16_t ReadU16(const uint8_t* p)
{
    uint16_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}
} // namespace

void EvaluationStack::Overflow()
{
    printer_.ScriptPrint("stack overflow\n");
    error_ = ERROR_STACK_OVERFLOW;
}

void EvaluationStack::Underflow()
{
    printer_.ScriptPrint("stack underflow");
    error_ = ERROR_STACK_UNDERFLOW;
}

// Two bytes for each index, taken from the script memory, so the list must go back through memory_
// as well.
uint16_t* EvaluationStack::PoolIndexes(int32_t count)
{
    return static_cast<uint16_t*>(memory_.Alloc(2 * count));
}

void EvaluationStack::FreePoolIndexes(uint16_t* list)
{
    memory_.Free(list);
}

// Pointer and count are cleared together, so the entry never names a list that is gone.
void EvaluationStack::FreeIndexList(StackEntry* entry)
{
    FreeIndexes(entry->index_list);
    entry->index_list = nullptr;
    entry->index_count = 0;
}

// Ends a pop that met another type: the callers have already taken the entry off the stack, so it
// is released here. The message needs one %s for the type name, which must be read before the
// release changes the type.
void EvaluationStack::WrongType(StackEntry* entry, const char* message)
{
    printer_.ScriptPrint(message, ValueTypeName(entry->type));
    error_ = ERROR_STACK_INVALIDTYPE;
    release_entry(entry);
}

// The type decides whether the block is freed, so it is tested before being overwritten.
// Afterwards the entry holds no pointer, and text that it only referenced is left alone.
void EvaluationStack::ReleaseOwned(StackEntry* entry)
{
    if (OwnsBlock(entry->type))
        memory_.Free(entry->value.block);
    entry->value.block = nullptr;
    entry->type = VALUE_UNKNOWN;
    FreeIndexList(entry);
}

void EvaluationStack::release_entries(StackEntry* first, int n)
{
    for (int i = 0; i < n; ++i)
        release_entry(first + i);
}

void EvaluationStack::drop()
{
    if (!HasDepth(1))
        return;
    // Once the count is down, the dropped entry sits at index *top_.
    --*top_;
    release_popped();
}

void EvaluationStack::drop_n(int n)
{
    // Zero or a negative n drops nothing and is no error.
    if (n < 1)
        return;
    if (!HasDepth(n))
        return;
    *top_ = static_cast<int16_t>(*top_ - n);
    release_popped_n(n);
}

// Returns a terminated copy in script memory that the receiver must free, or null when the
// allocation fails. A null text is copied as an empty one.
char* EvaluationStack::CopyText(const char* text)
{
    if (text == nullptr)
        text = "";
    size_t length = std::strlen(text);
    if (length > static_cast<size_t>(TEXT_LIMIT))
    {
        printer_.ScriptPrint("Name on stack too long (%s).", text);
        // A text that is too long is cut to TEXT_LIMIT characters and kept; error_ is not set, so
        // the script goes on with the shortened text.
        length = TEXT_LIMIT;
    }
    char* copy = static_cast<char*>(memory_.Alloc(static_cast<int32_t>(length + 1)));
    if (copy == nullptr)
        return nullptr;
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

float EvaluationStack::push_float(float value)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
        return -1.0f;
    entry->type = VALUE_FLOAT;
    entry->value.f = value;
    return value;
}

uint32_t EvaluationStack::push_resourceid(uint32_t id)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
        return static_cast<uint32_t>(-1);
    entry->type = VALUE_RESOURCEID;
    entry->value.id = id;
    return id;
}

// The entry gets its own copy, so the caller keeps text. The pointer returned is the entry's copy
// and is good only while the entry holds it.
char* EvaluationStack::push_string(const char* text)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
        return nullptr;
    entry->type = VALUE_STRING;
    entry->value.text = CopyText(text);
    return entry->value.text;
}

// Takes over index_list whatever the outcome: the entry keeps it, or it is freed on the early
// returns. The caller must not free it afterwards. The text is copied and stays the caller's.
char* EvaluationStack::push_ident(const char* text, uint16_t index_count, uint16_t* index_list, bool struct_flag)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
    {
        FreeIndexes(index_list);
        return nullptr;
    }
    entry->type = struct_flag ? VALUE_IDENT_STRUCT : VALUE_IDENT;
    if (text == nullptr)
    {
        FreeIndexes(index_list);
        return nullptr;
    }
    entry->value.text = CopyText(text);
    entry->index_count = index_count;
    entry->index_list = index_list;
    return entry->value.text;
}

// Pushes a reference to a variable by its name index, not the variable's value. Like push_ident it
// takes over index_list, also when no entry can be made.
int32_t EvaluationStack::push_var(int32_t name_index, uint16_t index_count, uint16_t* index_list)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
    {
        FreeIndexes(index_list);
        return -1;
    }
    entry->type = VALUE_VAR;
    entry->value.i = name_index;
    entry->index_count = index_count;
    entry->index_list = index_list;
    return name_index;
}

void EvaluationStack::push_dummy()
{
    StackEntry* entry = NewEntry();
    if (entry != nullptr)
        entry->type = VALUE_DUMMY;
}

// Stores the pointer without copying, so the text must stay in place as long as the entry refers
// to it. The const is cast away only to fit the field shared with owned texts.
void EvaluationStack::push_table_string(const char* text)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
        return;
    entry->type = VALUE_TABLE_STRING;
    entry->value.text = const_cast<char*>(text);
}

// No copy is made here either: the entry reads whatever text stands at that address when it is
// used.
void EvaluationStack::push_var_string(char* text)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
        return;
    entry->type = VALUE_VAR_STRING;
    entry->value.text = text;
}

// The whole value moves in, with its text and index list, so the caller must not release its own
// copy of the struct.
void EvaluationStack::push_typed(StackEntry value)
{
    StackEntry* entry = NewEntry();
    if (entry == nullptr)
    {
        // The value was handed over: what it owns must not leak.
        release_entry(&value);
        return;
    }
    *entry = value;
    // A STRING handed over without text gets an empty one of its own, so it reads as an empty
    // string rather than as null.
    if (entry->type == VALUE_STRING && entry->value.text == nullptr)
        entry->value.text = CopyText("");
}

// What value points at depends on type: for numbers and resource ids it is the address of the
// value, for strings and identifiers the first character of the text. A BOOLEAN is stored as INT.
void EvaluationStack::push(const void* value, int32_t type)
{
    if (value == nullptr)
    {
        printer_.ScriptPrint("push stack invalid value\n");
        error_ = ERROR_STACK_INVALIDTYPE;
        return;
    }
    switch (type)
    {
    case VALUE_INT:
    case VALUE_BOOLEAN:
        push_int(*static_cast<const int32_t*>(value));
        return;
    case VALUE_FLOAT:
        push_float(*static_cast<const float*>(value));
        return;
    case VALUE_RESOURCEID:
        push_resourceid(*static_cast<const uint32_t*>(value));
        return;
    case VALUE_STRING:
        push_string(static_cast<const char*>(value));
        return;
    case VALUE_IDENT:
    case VALUE_IDENT_STRUCT:
        push_ident(static_cast<const char*>(value), 0, nullptr, type == VALUE_IDENT_STRUCT);
        return;
    case VALUE_TABLE_STRING:
        push_table_string(static_cast<const char*>(value));
        return;
    default:
        printer_.ScriptPrint("push stack invalid type (%s)\n", ValueTypeName(type));
        error_ = ERROR_STACK_INVALIDTYPE;
        return;
    }
}

// Puts a value from a parameter record back on a stack. Texts are copied, so the record still owns
// its own and must still be freed. Types other than INT, FLOAT and the strings set the error.
void EvaluationStack::push_param(const StackEntry& parameter)
{
    switch (parameter.type)
    {
    case VALUE_INT:
        push_int(parameter.value.i);
        return;
    case VALUE_FLOAT:
        push_float(parameter.value.f);
        return;
    case VALUE_STRING:
    case VALUE_TABLE_STRING:
    case VALUE_VAR_STRING:
        push_string(parameter.value.text);
        return;
    default:
        printer_.ScriptPrint("push_param stack invalid type (%s)\n", ValueTypeName(parameter.type));
        error_ = ERROR_STACK_INVALIDTYPE;
        return;
    }
}

// The copy is made before the old value is released because text may be the entry's own text; the
// other order would read freed memory.
void EvaluationStack::set_string(StackEntry* entry, const char* text)
{
    char* copy = CopyText(text);
    release_entry(entry);
    entry->type = VALUE_STRING;
    entry->value.text = copy;
}

// Reads an INT without popping it; k counts from the top, 1 being the entry pushed last. A FLOAT
// is not converted but reported as a wrong type.
int32_t EvaluationStack::top(int k)
{
    if (!HasDepth(k))
        return 0;
    StackEntry& entry = At(k);
    if (entry.type == VALUE_INT)
        return entry.value.i;
    printer_.ScriptPrint("top stack invalid type (%s)\n", ValueTypeName(entry.type));
    error_ = ERROR_STACK_INVALIDTYPE;
    return -1;
}

float EvaluationStack::pop_float()
{
    if (!HasDepth(1))
        return 0.0f;
    // The count goes down before the type is checked, so a value of the wrong type is consumed
    // too. An INT is not converted here; pop_number accepts both.
    StackEntry& entry = entries_[--*top_];
    if (entry.type == VALUE_FLOAT)
    {
        FreeIndexList(&entry);
        return entry.value.f;
    }
    WrongType(&entry, "pop_float stack invalid type (%s)\n");
    return -1.0f;
}

float EvaluationStack::top_float(int k)
{
    if (!HasDepth(k))
        return 0.0f;
    StackEntry& entry = At(k);
    if (entry.type == VALUE_FLOAT)
        return entry.value.f;
    printer_.ScriptPrint("top_float stack invalid type (%s)\n", ValueTypeName(entry.type));
    error_ = ERROR_STACK_INVALIDTYPE;
    return -1.0f;
}

uint32_t EvaluationStack::pop_resourceid()
{
    if (!HasDepth(1))
        return 0;
    StackEntry& entry = entries_[--*top_];
    if (entry.type == VALUE_RESOURCEID)
    {
        FreeIndexList(&entry);
        return entry.value.id;
    }
    WrongType(&entry, "pop_resourceid stack invalid type (%s)\n");
    return static_cast<uint32_t>(-1);
}

// The result is either an owned text, which the caller must free, or a borrowed pointer from a
// reference entry, which it must not. The pointer does not show which, so ask top_raw_type before
// popping.
char* EvaluationStack::pop_string()
{
    if (!HasDepth(1))
        return nullptr;
    StackEntry& entry = entries_[--*top_];
    if (entry.type == VALUE_STRING || IsTextReference(entry.type))
    {
        FreeIndexList(&entry);
        char* text = entry.value.text;
        // A STRING's text now belongs to the caller.
        entry.type = VALUE_UNKNOWN;
        entry.value.text = nullptr;
        return text;
    }
    WrongType(&entry, "pop_string stack invalid type (%s)\n");
    return nullptr;
}

char* EvaluationStack::top_string(int k)
{
    if (!HasDepth(k))
        return nullptr;
    StackEntry& entry = At(k);
    if (entry.type == VALUE_STRING || IsTextReference(entry.type))
        return entry.value.text;
    printer_.ScriptPrint("top_string stack invalid type(%s)\n", ValueTypeName(entry.type));
    error_ = ERROR_STACK_INVALIDTYPE;
    return nullptr;
}

// Returns the variable's name index, or -1 on failure. The outputs are cleared first, so they hold
// no stale list when the pop fails.
int32_t EvaluationStack::pop_var(uint16_t* index_count, uint16_t** index_list)
{
    if (index_count)
        *index_count = 0;
    if (index_list)
        *index_list = nullptr;
    if (!HasDepth(1))
        return -1;
    StackEntry& entry = entries_[--*top_];
    if (entry.type == VALUE_VAR)
    {
        // The list passes to the caller only when both outputs are given, and the entry then
        // forgets it. With either one missing nobody could use it, so it is freed.
        if (index_count && index_list)
        {
            *index_count = entry.index_count;
            *index_list = entry.index_list;
            entry.index_list = nullptr;
            entry.index_count = 0;
        }
        else
        {
            FreeIndexList(&entry);
        }
        return entry.value.i;
    }
    WrongType(&entry, "pop_var stack invalid type (%s)\n");
    return -1;
}

// Unlike pop_var, the list handed out still belongs to the entry: the caller must not free it, nor
// use it after the entry is gone.
int32_t EvaluationStack::top_var(int k, uint16_t* index_count, uint16_t** index_list)
{
    if (index_count)
        *index_count = 0;
    if (index_list)
        *index_list = nullptr;
    if (!HasDepth(k))
        return -1;
    StackEntry& entry = At(k);
    if (entry.type == VALUE_VAR)
    {
        if (index_count)
            *index_count = entry.index_count;
        if (index_list)
            *index_list = entry.index_list;
        return entry.value.i;
    }
    printer_.ScriptPrint("top_var stack invalid type (%s)\n", ValueTypeName(entry.type));
    error_ = ERROR_STACK_INVALIDTYPE;
    return -1;
}

// Accepts INT and FLOAT alike; a double holds every 32-bit integer and every float exactly, so
// nothing is rounded.
double EvaluationStack::pop_number()
{
    if (*top_ < 1)
    {
        Underflow();
        return 0.0;
    }
    StackEntry& entry = entries_[--*top_];
    if (entry.type == VALUE_INT)
    {
        FreeIndexList(&entry);
        return entry.value.i;
    }
    if (entry.type == VALUE_FLOAT)
    {
        FreeIndexList(&entry);
        return entry.value.f;
    }
    WrongType(&entry, "pop_number stack invalid type (%s)\n");
    return 0.0;
}

// How long the result lasts depends on the type: a number's address, an owned text, a borrowed
// text or the shared identifier buffer. The type is reported even when the result is null because
// the entry holds no such value.
void* EvaluationStack::pop_value(int32_t* type)
{
    *type = VALUE_UNKNOWN;
    if (!HasDepth(1))
        return nullptr;
    StackEntry& entry = entries_[--*top_];
    FreeIndexList(&entry);
    *type = ReportedType(entry.type);
    switch (entry.type)
    {
    case VALUE_INT:
    case VALUE_FLOAT:
    case VALUE_RESOURCEID:
        // Points into the slot just popped, so the number must be read before another push reuses
        // that slot.
        return &entry.value;
    case VALUE_STRING:
    {
        char* text = entry.value.text;
        entry.type = VALUE_UNKNOWN;
        entry.value.text = nullptr;
        return text;
    }
    case VALUE_TABLE_STRING:
    case VALUE_VAR_STRING:
    case VALUE_TABLE_IDENT:
    case VALUE_VAR_IDENT:
        return entry.value.text;
    case VALUE_IDENT:
    case VALUE_IDENT_STRUCT:
    {
        // The text goes to the shared buffer because releasing the entry would take its own text
        // away.
        char* text = CopyToIdentBuffer(entry.value.text);
        release_entry(&entry);
        return text;
    }
    default:
        release_entry(&entry);
        return nullptr;
    }
}

int32_t EvaluationStack::top_type(int k)
{
    if (!HasDepth(k))
        return VALUE_ERROR;
    return ReportedType(At(k).type);
}

int32_t EvaluationStack::top_raw_type(int k)
{
    if (!HasDepth(k))
        return VALUE_ERROR;
    return At(k).type;
}

void* EvaluationStack::top_value(int k, int32_t* type)
{
    *type = VALUE_UNKNOWN;
    if (!HasDepth(k))
        return nullptr;
    StackEntry& entry = At(k);
    *type = ReportedType(entry.type);
    if (entry.type == VALUE_INT || entry.type == VALUE_FLOAT || entry.type == VALUE_RESOURCEID)
        return &entry.value;
    return entry.value.block;
}

// Works as top_value does but gives the entry's real type, so references are not reported as plain
// strings.
void* EvaluationStack::top_value_any(int k, int32_t* type)
{
    *type = VALUE_UNKNOWN;
    if (!HasDepth(k))
        return nullptr;
    StackEntry& entry = At(k);
    *type = entry.type;
    if (entry.type == VALUE_INT || entry.type == VALUE_FLOAT || entry.type == VALUE_RESOURCEID)
        return &entry.value;
    return entry.value.block;
}

uint16_t EvaluationStack::name_attribute(int32_t index) const
{
    if (names_ == nullptr || index < 0 || static_cast<uint32_t>(index) >= name_count_)
        return 0;
    // Each name takes four bytes in the table and the attribute is the second half: for index 3 it
    // is read from bytes 14 and 15.
    return ReadU16(names_ + 4 * index + 2);
}

// There is one buffer, so each call overwrites the result of the one before. A longer text is cut
// to leave room for the terminator.
char* EvaluationStack::CopyToIdentBuffer(const char* text)
{
    if (text == nullptr)
        return nullptr;
    size_t length = std::strlen(text);
    if (length >= sizeof(ident_buffer_))
        length = sizeof(ident_buffer_) - 1;
    // memmove, because text may already lie in this buffer.
    std::memmove(ident_buffer_, text, length);
    ident_buffer_[length] = '\0';
    return ident_buffer_;
}

// Turns the top entry into an identifier in place and takes over index_list on every path, so the
// caller must not free it.
void EvaluationStack::stack_to_ident(uint16_t index_count, uint16_t* index_list)
{
    if (!HasDepth(1))
    {
        FreeIndexes(index_list);
        return;
    }
    StackEntry& entry = At(1);
    switch (entry.type)
    {
    case VALUE_INT:
    {
        // An INT is taken as a name index here, and the entry then refers to that name's text
        // instead of holding the number.
        const char* text = name_text(entry.value.i);
        entry.type = VALUE_TABLE_IDENT;
        entry.value.text = const_cast<char*>(text ? text : "");
        break;
    }
    case VALUE_STRING:
        // Only the label changes: the copied text stays with the entry, now as an identifier's.
        entry.type = VALUE_IDENT;
        break;
    case VALUE_TABLE_STRING:
        entry.type = VALUE_TABLE_IDENT;
        break;
    case VALUE_VAR_STRING:
        entry.type = VALUE_VAR_IDENT;
        break;
    case VALUE_VAR:
    {
        const int32_t name = entry.value.i;
        FreeIndexList(&entry);
        const char* text = name_text(name);
        // A member's name becomes IDENT_STRUCT with a copied text, as push_ident makes it; any
        // other name just refers to the text in the name table.
        if (IsMemberName(name))
        {
            entry.type = VALUE_IDENT_STRUCT;
            entry.value.text = CopyText(text);
        }
        else
        {
            entry.type = VALUE_TABLE_IDENT;
            entry.value.text = const_cast<char*>(text ? text : "");
        }
        // An identifier made from a variable carries no indexes, so the list given is freed rather
        // than attached.
        FreeIndexes(index_list);
        return;
    }
    default:
        printer_.ScriptPrint("stack_to_ident stack invalid type (%s)\n", ValueTypeName(entry.type));
        error_ = ERROR_STACK_INVALIDTYPE;
        FreeIndexes(index_list);
        return;
    }
    // The entry's former list must go before the new one takes its place, or it would leak. The
    // count is forced to 0 without a list, so it never promises indexes that are not there.
    FreeIndexList(&entry);
    entry.index_count = index_list ? index_count : 0;
    entry.index_list = index_list;
}

// INT and VAR entries hold a name index, so the name itself decides. TABLE_IDENT and VAR_IDENT
// give false; the quiet callers let those through by a test of their own.
bool EvaluationStack::IsStructIdent(const StackEntry& entry) const
{
    if (entry.type == VALUE_IDENT_STRUCT)
        return true;
    if (entry.type == VALUE_INT || entry.type == VALUE_VAR)
        return IsMemberName(entry.value.i);
    return false;
}

// pop_ident asks for a copy because it releases the entry before returning the text; top_ident
// leaves the entry in place and can return the text directly. Null for a type that is no
// identifier.
char* EvaluationStack::IdentText(StackEntry& entry, bool copy_owned)
{
    switch (entry.type)
    {
    case VALUE_INT:
    case VALUE_VAR:
        return const_cast<char*>(name_text(entry.value.i));
    case VALUE_IDENT:
    case VALUE_IDENT_STRUCT:
        return copy_owned ? CopyToIdentBuffer(entry.value.text) : entry.value.text;
    case VALUE_TABLE_IDENT:
    case VALUE_VAR_IDENT:
        return entry.value.text;
    default:
        return nullptr;
    }
}

// With quiet set, a refusal leaves the stack as it was and sets no error, so a caller can try for
// a struct identifier and then do something else. Without it, a wrong type is reported and
// consumed.
char* EvaluationStack::pop_ident(uint16_t* index_count, uint16_t** index_list, bool quiet)
{
    if (index_count)
        *index_count = 0;
    if (index_list)
        *index_list = nullptr;
    if (*top_ < 1)
    {
        if (!quiet)
            Underflow();
        return nullptr;
    }
    StackEntry& top_entry = At(1);
    const int32_t type = top_entry.type;
    const bool identifier = type == VALUE_INT || type == VALUE_VAR || type == VALUE_IDENT ||
                            type == VALUE_IDENT_STRUCT || type == VALUE_TABLE_IDENT || type == VALUE_VAR_IDENT;
    if (quiet)
    {
        // Only a struct identifier is taken; TABLE and VAR idents pass unchecked.
        if (!IsStructIdent(top_entry) && type != VALUE_TABLE_IDENT && type != VALUE_VAR_IDENT)
            return nullptr;
    }
    StackEntry& entry = entries_[--*top_];
    // Only a call without quiet gets here with another type, since every type the quiet test lets
    // through is an identifier.
    if (!identifier)
    {
        WrongType(&entry, "pop_ident stack invalid type (%s)\n");
        return nullptr;
    }
    char* text = IdentText(entry, true);
    if (type == VALUE_INT)
    {
        entry.type = VALUE_UNKNOWN;
        return text;
    }
    // The list is moved out before release_entry, which would otherwise free it under the caller.
    if (index_count && index_list)
    {
        *index_count = entry.index_count;
        *index_list = entry.index_list;
        entry.index_list = nullptr;
        entry.index_count = 0;
    }
    release_entry(&entry);
    return text;
}

// Looks at an identifier without taking it. The text and the index list remain the entry's, so the
// caller must free neither.
char* EvaluationStack::top_ident(int k, uint16_t* index_count, uint16_t** index_list, bool quiet)
{
    if (index_count)
        *index_count = 0;
    if (index_list)
        *index_list = nullptr;
    if (k < 1 || *top_ < k)
    {
        if (!quiet)
            Underflow();
        return nullptr;
    }
    StackEntry& entry = At(k);
    const int32_t type = entry.type;
    if (quiet && !IsStructIdent(entry) && type != VALUE_TABLE_IDENT && type != VALUE_VAR_IDENT)
        return nullptr;
    char* text = IdentText(entry, false);
    // Null text alone does not mean a wrong type: an INT or VAR may have no name text. Those types
    // return null without an error.
    if (text == nullptr && type != VALUE_INT && type != VALUE_VAR && type != VALUE_IDENT &&
        type != VALUE_IDENT_STRUCT)
    {
        if (!quiet)
        {
            printer_.ScriptPrint("top_ident stack invalid type (%s)\n", ValueTypeName(type));
            error_ = ERROR_STACK_INVALIDTYPE;
        }
        return nullptr;
    }
    if (type != VALUE_INT)
    {
        if (index_count)
            *index_count = entry.index_count;
        if (index_list)
            *index_list = entry.index_list;
    }
    return text;
}

// Copied, table and variable identifiers are relabelled in place, each keeping its text and its
// way of holding it. Other entries are popped as identifiers and pushed again as copied strings.
void EvaluationStack::to_string()
{
    if (!HasDepth(1))
        return;
    StackEntry& entry = At(1);
    switch (entry.type)
    {
    case VALUE_IDENT:
        entry.type = VALUE_STRING;
        return;
    case VALUE_TABLE_IDENT:
        entry.type = VALUE_TABLE_STRING;
        return;
    case VALUE_VAR_IDENT:
        entry.type = VALUE_VAR_STRING;
        return;
    default:
    {
        // The text lies in the name table or the identifier buffer, not in the popped slot, so it
        // is still there when push_string reuses that slot. When it is null the entry is gone and
        // nothing replaces it.
        char* text = pop_ident(nullptr, nullptr, false);
        if (text != nullptr)
            push_string(text);
        return;
    }
    }
}

// Returns the deepest of the n arguments, so they read in the order pushed. With five entries and
// n = 3 it is entries_[2], and first[2] is the top. Nothing is popped.
StackEntry* EvaluationStack::args_for_call_raw(int n)
{
    if (n < 1)
        return nullptr;
    if (!HasDepth(n))
        return nullptr;
    return &At(n);
}

// Replaces referenced texts by copies in the stack entries themselves, so the arguments no longer
// depend on text stored elsewhere. The change stays after the call.
StackEntry* EvaluationStack::args_for_call(int n)
{
    StackEntry* first = args_for_call_raw(n);
    if (first == nullptr)
        return nullptr;
    for (int i = 0; i < n; ++i)
    {
        StackEntry& entry = first[i];
        if (IsTextReference(entry.type))
        {
            entry.value.text = CopyText(entry.value.text);
            entry.type = VALUE_STRING;
        }
    }
    return first;
}

namespace
{
// A record is an int32_t count with the entries packed right behind it: entry 2 begins at 4 + 2 *
// sizeof(StackEntry). The entries may therefore be misaligned for their pointers, which is why
// they are reached only through memcpy.
const size_t RECORD_HEADER = sizeof(int32_t);

uint8_t* RecordBytes(ParameterRecord* record)
{
    return reinterpret_cast<uint8_t*>(record);
}

const uint8_t* RecordBytes(const ParameterRecord* record)
{
    return reinterpret_cast<const uint8_t*>(record);
}
} // namespace

// A null record counts as empty, which fits pack_params returning null when there is nothing to
// pack.
int32_t ParameterCount(const ParameterRecord* record)
{
    int32_t count = 0;
    if (record != nullptr)
        std::memcpy(&count, RecordBytes(record), sizeof(count));
    return count;
}

// The index is not checked and must be from 0 to count - 1. The copy shares its text pointer with
// the record, which still owns it.
StackEntry ParameterAt(const ParameterRecord* record, int32_t index)
{
    StackEntry entry;
    std::memcpy(&entry, RecordBytes(record) + RECORD_HEADER + sizeof(StackEntry) * index, sizeof(entry));
    return entry;
}

// Overwrites the slot without releasing what it held, so it suits a slot not filled yet or one
// already released.
void SetParameterAt(ParameterRecord* record, int32_t index, const StackEntry& entry)
{
    std::memcpy(RecordBytes(record) + RECORD_HEADER + sizeof(StackEntry) * index, &entry, sizeof(entry));
}

// Writes only the count; the entries must be set before FreeScriptValue reads them. A negative
// count gets room for the header alone, and loops over the record then do nothing.
ParameterRecord* AllocParameterRecord(ScriptMemory& memory, int32_t count)
{
    const int32_t bytes = static_cast<int32_t>(RECORD_HEADER + sizeof(StackEntry) * (count > 0 ? count : 0));
    ParameterRecord* record = static_cast<ParameterRecord*>(memory.Alloc(bytes));
    if (record != nullptr)
        std::memcpy(RecordBytes(record), &count, sizeof(count));
    return record;
}

// Moves the top n entries into a new record that the caller must free with FreeScriptValue. If the
// record cannot be allocated the arguments stay on the stack.
ParameterRecord* EvaluationStack::pack_params(int n)
{
    if (n < 1)
        return nullptr;
    if (!HasDepth(n))
        return nullptr;
    ParameterRecord* record = AllocParameterRecord(memory_, n);
    if (record == nullptr)
        return nullptr;
    StackEntry* first = &At(n);
    for (int i = 0; i < n; ++i)
    {
        const StackEntry& source = first[i];
        StackEntry target = {};
        target.index_count = 0;
        target.index_list = nullptr;
        // A record outlives the process that packed it: it keeps only values and its own texts, never a
        // pointer into the process's name table, locals or index lists.
        switch (source.type)
        {
        case VALUE_INT:
        case VALUE_FLOAT:
        case VALUE_RESOURCEID:
            target.type = source.type;
            target.value = source.value;
            break;
        case VALUE_STRING:
        case VALUE_TABLE_STRING:
        case VALUE_VAR_STRING:
            target.type = VALUE_STRING;
            target.value.text = CopyText(source.value.text);
            break;
        case VALUE_IDENT:
        case VALUE_IDENT_STRUCT:
        case VALUE_TABLE_IDENT:
        case VALUE_VAR_IDENT:
            // Since the text is copied, table and variable identifiers become plain IDENT; only
            // the struct kind is kept apart.
            target.type = source.type == VALUE_IDENT_STRUCT ? VALUE_IDENT_STRUCT : VALUE_IDENT;
            target.value.text = CopyText(source.value.text);
            break;
        default:
            // A value that cannot be carried over still takes its place, so the parameters after
            // it keep their positions.
            target.type = VALUE_UNKNOWN;
            target.value.block = nullptr;
            break;
        }
        SetParameterAt(record, i, target);
    }
    // Dropped last, because the texts were copied from these entries.
    drop_n(n);
    return record;
}

// Releases the texts the entries own, then the block. The release works on a local copy, so the
// record's bytes still show the old pointers until the block is freed; a record must be passed
// here only once.
void EvaluationStack::FreeScriptValue(ParameterRecord* record)
{
    if (record == nullptr)
        return;
    const int32_t count = ParameterCount(record);
    for (int32_t i = 0; i < count; ++i)
    {
        StackEntry entry = ParameterAt(record, i);
        release_entry(&entry);
    }
    memory_.Free(record);
}
