#pragma once

// The typed evaluation stack of the running process: 100 entries in the process record, bound here for the
// interpreter, the variable access and the commands. Every misuse writes its message and sets the
// interpreter error, which ends the process at the next instruction; the failing operation returns a
// neutral value (-1, -1.0, 0.0 or null) so that the instruction in progress can finish safely.
//
// Texts the stack owns (STRING, IDENT, IDENT STRUCT) are script-memory blocks, index lists come from
// TakeIndexes; TABLE texts point into the process's name table and VAR texts into a local variable.

#include "engine/script/machine/index_lists.h"
#include "engine/script/machine/script_types.h"

#include <cstdint>
#include <cstring>

class ScriptMemory;
class ScriptPrinter;

// A task's arguments packed into one script-memory block: a 32-bit count, then the entries. Pool blocks are
// only 4-byte aligned, so a record is read and written by copy through these helpers, never as a struct.
struct ParameterRecord;
int32_t ParameterCount(const ParameterRecord* record);
StackEntry ParameterAt(const ParameterRecord* record, int32_t index);
void SetParameterAt(ParameterRecord* record, int32_t index, const StackEntry& entry);
ParameterRecord* AllocParameterRecord(ScriptMemory& memory, int32_t count);

class EvaluationStack
{
  public:
    static const int IDENT_BUFFER_SIZE = 4096;
    static const int TEXT_LIMIT = 4095;

    EvaluationStack(ScriptMemory& memory, ScriptPrinter& printer, int32_t& error)
        : memory_(memory), printer_(printer), error_(error)
    {
    }

    // Binds a process's stack top, entries and name table (count entries of 4 bytes, then the texts), and
    // where to count how many entries from the bottom have been written since the entries were last cleared
    // (null: nowhere), so that clearing them again can stop there.
    void bind_stack(int16_t* top, StackEntry* entries, const uint8_t* names, uint32_t name_count,
                    int16_t* written = nullptr)
    {
        top_ = top;
        written_ = written != nullptr ? written : &unrecorded_written_;
        entries_ = entries;
        names_ = names;
        name_count_ = name_count;
    }
    // The bound name table, when it is from, is to from here on (its texts were copied there).
    void RebindNames(const uint8_t* from, const uint8_t* to)
    {
        if (names_ == from)
            names_ = to;
    }
    int16_t Top() const { return *top_; }
    StackEntry* Entries() const { return entries_; }
    // The k-th entry from the top (k = 1 is the top); the caller has checked the depth.
    StackEntry& At(int k) const { return entries_[*top_ - k]; }

    void release_entry(StackEntry* entry)
    {
        // Numbers and references own nothing: most entries popped are released without a call.
        if (entry->index_list == nullptr && !OwnsBlock(entry->type))
        {
            entry->value.block = nullptr;
            entry->type = VALUE_UNKNOWN;
            entry->index_count = 0;
            return;
        }
        ReleaseOwned(entry);
    }
    void release_entries(StackEntry* first, int n);
    void release_popped() { release_entry(&entries_[*top_]); }
    void release_popped_n(int n) { release_entries(&entries_[*top_], n); }
    void drop();
    void drop_n(int n);

    int32_t push_int(int32_t value)
    {
        StackEntry* entry = NewEntry();
        if (entry == nullptr)
            return -1;
        entry->type = VALUE_INT;
        entry->value.i = value;
        return value;
    }
    float push_float(float value);
    uint32_t push_resourceid(uint32_t id);
    char* push_string(const char* text);
    char* push_ident(const char* text, uint16_t index_count, uint16_t* index_list, bool struct_flag);
    int32_t push_var(int32_t name_index, uint16_t index_count, uint16_t* index_list);
    void push_dummy();
    // The value word as it stands (a STRING's owned text becomes the stack's).
    void push_typed(StackEntry value);
    void push(const void* value, int32_t type);
    void push_param(const StackEntry& parameter);
    void set_string(StackEntry* entry, const char* text);
    // A TABLE STRING (text of name index) pushed in place.
    void push_table_string(const char* text);
    void push_var_string(char* text);

    int32_t pop()
    {
        if (*top_ < 1)
        {
            Underflow();
            return 0;
        }
        StackEntry& entry = entries_[--*top_];
        if (entry.type == VALUE_INT)
        {
            if (entry.index_list)
                FreeIndexList(&entry);
            return entry.value.i;
        }
        WrongType(&entry, "pop stack invalid type (%s)\n");
        return -1;
    }
    int32_t top(int k);
    float pop_float();
    float top_float(int k);
    uint32_t pop_resourceid();
    char* pop_string();
    char* top_string(int k);
    int32_t pop_var(uint16_t* index_count, uint16_t** index_list);
    int32_t top_var(int k, uint16_t* index_count, uint16_t** index_list);
    double pop_number();
    // The top entry's value by type: INT, FLOAT, RESOURCEID the value's address (valid until the next push),
    // texts as their text (a STRING's passes to the caller); type gets what was popped.
    void* pop_value(int32_t* type);
    int32_t top_type(int k);
    int32_t top_raw_type(int k);
    void* top_value(int k, int32_t* type);
    void* top_value_any(int k, int32_t* type);

    void stack_to_ident(uint16_t index_count, uint16_t* index_list);
    char* pop_ident(uint16_t* index_count, uint16_t** index_list, bool quiet);
    char* top_ident(int k, uint16_t* index_count, uint16_t** index_list, bool quiet);
    char* pop_struct_ident(uint16_t* index_count, uint16_t** index_list)
    {
        return pop_ident(index_count, index_list, true);
    }
    void to_string();
    uint16_t name_attribute(int32_t index) const;
    // Inline: every parameter and every name reference a script resolves reads one.
    const char* name_text(int32_t index) const
    {
        if (names_ == nullptr || index < 0 || static_cast<uint32_t>(index) >= name_count_)
            return nullptr;
        uint16_t offset;
        std::memcpy(&offset, names_ + 4 * index, sizeof(offset));
        return reinterpret_cast<const char*>(names_ + offset);
    }
    uint32_t NameCount() const { return name_count_; }
    bool IsMemberName(int32_t index) const
    {
        return (name_attribute(index) & 0x80) != 0 && name_attribute(index) != 0x8000;
    }

    StackEntry* args_for_call(int n);
    StackEntry* args_for_call_raw(int n);
    ParameterRecord* pack_params(int n);
    void FreeScriptValue(ParameterRecord* record);

    // A list for count indexes (count >= 1), given back with FreeIndexes; null when no memory is left.
    uint16_t* TakeIndexes(int32_t count)
    {
        uint16_t* list = index_lists_.Take(count);
        return list != nullptr ? list : PoolIndexes(count);
    }
    // Null is ignored.
    void FreeIndexes(uint16_t* list)
    {
        if (list != nullptr && !index_lists_.Give(list))
            FreePoolIndexes(list);
    }

    // A script-memory copy of text, cut to 4095 characters with the stack's message.
    char* CopyText(const char* text);
    void SetError(int32_t code) { error_ = code; }
    ScriptMemory& Memory() { return memory_; }
    ScriptPrinter& Printer() { return printer_; }

  private:
    StackEntry* NewEntry()
    {
        if (*top_ >= STACK_SIZE)
        {
            Overflow();
            return nullptr;
        }
        StackEntry* entry = &entries_[(*top_)++];
        if (*top_ > *written_)
            *written_ = *top_;
        entry->type = VALUE_UNKNOWN;
        entry->value.block = nullptr;
        entry->index_count = 0;
        entry->index_list = nullptr;
        return entry;
    }
    static bool OwnsBlock(int32_t type)
    {
        return type == VALUE_STRING || type == VALUE_IDENT || type == VALUE_IDENT_STRUCT ||
               type == VALUE_ARRAY;
    }
    void ReleaseOwned(StackEntry* entry);
    void Overflow();
    void Underflow();
    bool HasDepth(int k)
    {
        if (k >= 1 && *top_ >= k)
            return true;
        Underflow();
        return false;
    }
    // Reports a wrong type of an entry already taken off, and releases it whole so no text leaks.
    void WrongType(StackEntry* entry, const char* message);
    void FreeIndexList(StackEntry* entry);
    // Lists longer than a slot, or made while every slot is held, are script-memory blocks.
    uint16_t* PoolIndexes(int32_t count);
    void FreePoolIndexes(uint16_t* list);
    char* IdentText(StackEntry& entry, bool copy_owned);
    bool IsStructIdent(const StackEntry& entry) const;
    char* CopyToIdentBuffer(const char* text);

    ScriptMemory& memory_;
    ScriptPrinter& printer_;
    int32_t& error_;
    int16_t* top_ = nullptr;
    int16_t* written_ = &unrecorded_written_;
    int16_t unrecorded_written_ = 0;
    StackEntry* entries_ = nullptr;
    const uint8_t* names_ = nullptr;
    uint32_t name_count_ = 0;
    char ident_buffer_[IDENT_BUFFER_SIZE] = {};
    IndexLists index_lists_;
};
