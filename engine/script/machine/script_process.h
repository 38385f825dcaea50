#pragma once

// One record of the process table and the local variables it carries. Records are never allocated or
// moved: the table is a fixed array of 100, named by index.

#include "engine/host/base/engine_string.h"
#include "engine/script/machine/script_code.h"
#include "engine/script/machine/script_types.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

class DecodedCode;
struct ParameterRecord;

// One local variable. Arrays keep first x second elements: 4 bytes each for numbers, one text pointer each
// for STRING and TABLE STRING elements.
struct LocalVariable
{
    char* name;
    int32_t type;
    union
    {
        int32_t i;
        float f;
        uint32_t id;
        char* text;
        void* elements;
    } value;
    uint16_t first;
    uint16_t second;
    // Made by an array opcode or with a first dimension above 1: its value lives in the element storage,
    // even for an array of one element.
    bool is_array;
};

const int LOCAL_CAPACITY = 100;
const uint16_t LOCAL_EXISTS = 0xFFFE;
const uint16_t LOCAL_NONE = 0xFFFF;

// How many of a process's first name indexes remember what they were found to be among its locals.
const int LOCAL_NAME_SLOTS = 256;
// A remembered miss: this bit with the local count it was seen at.
const uint16_t LOCAL_NAME_MISS = 0x8000;

struct LocalVariableTable
{
    LocalVariable* records = nullptr;
    // Record numbers sorted by name (byte-wise), for the binary search.
    int16_t* index = nullptr;
    int16_t count = 0;
    int16_t capacity = 0;
    // By name index of the process's name table: the record that holds that name, or a miss stamped with
    // the count it was seen at. Every instruction that names a variable looks it up, and a loop names the
    // same few again and again. Records are only added until the table is released, so a record once found
    // stays the name's, and a miss holds until the next local is made. Forgotten with the name table and
    // with the records.
    uint16_t by_name[LOCAL_NAME_SLOTS];
    // One past the highest name index remembered since the last forget: a call forgets its names twice
    // (at spawn and at release) and mostly knows a few, so only those are cleared.
    uint16_t names_known = LOCAL_NAME_SLOTS;
    // Counts the forgets: whoever left names remembered in a free record knows by it that they still stand
    // (a record is only run after a spawn, which forgets first).
    uint32_t forgets = 0;

    LocalVariableTable() { ForgetNames(); }
    void ForgetNames()
    {
        // A call mostly knows a few names, which a loop forgets in fewer steps than a call of memset.
        if (names_known <= 8)
            for (uint16_t i = 0; i < names_known; ++i)
                by_name[i] = 0xFFFF;
        else
            std::memset(by_name, 0xFF, sizeof(by_name[0]) * names_known);
        names_known = 0;
        ++forgets;
    }
    // name_index lies below LOCAL_NAME_SLOTS.
    void RememberName(int32_t name_index, uint16_t answer)
    {
        by_name[name_index] = answer;
        if (name_index >= names_known)
            names_known = static_cast<uint16_t>(name_index + 1);
    }
};

struct ScriptProcess
{
    int32_t kind = FUNCTION_CALL;
    EntityHandle entity = 0;
    EntityHandle source = 0;
    uint32_t code = 0;
    int16_t stack_top = 0;
    uint16_t ip = 0;
    uint16_t entry_ip = 0;
    uint32_t task_group = 0;
    // The process's own name table: count entries {u16 text offset from the table, u16 flags}, then texts.
    uint8_t* name_table = nullptr;
    uint32_t name_count = 0;
    StackEntry stack[STACK_SIZE] = {};
    // Entries from the bottom that pushes have written since the stack was last cleared: the rest are still
    // zero, and a spawn clears only these (a function call spawns a record each time).
    int16_t stack_written = 0;
    StackEntry* call_arguments = nullptr;
    uint8_t call_argument_count = 0;
    uint8_t received_argument_count = 0;
    // A TASK_CODE process's own copy of its task's arguments, bound at spawn (the task may be freed first).
    ParameterRecord* parameter_record = nullptr;
    LocalVariableTable locals;
    int32_t state = FREE;
    uint16_t caller = NO_PROCESS;
    uint16_t callee = NO_PROCESS;
    uint8_t kill_flag = 0;
    int32_t disable_nesting = 0;
    uint32_t frames_to_wait = 0;
    uint8_t wait_until_flag = 0;
    uint32_t wait_until_time = 0;
    uint32_t interrupt_request = 0;
    int32_t mouse_x = 0;
    int32_t mouse_y = 0;
    char* event_text = nullptr;
    char* sender = nullptr;
    uint32_t plan_stamp = 0;
    // Numbers the record's spawns, never 0 for a live record: the texts of a name index of the record stand
    // from its spawn to its release, so the number and the index name a text without reading it.
    uint64_t serial = 0;
    // ProcessName and ProcessCodeName, made once at spawn for the messages and the relative names.
    EngineString name;
    EngineString code_name;
    // Which spawn-name entry, at which of its reuses, the two names were last copied from; 0 for none.
    uint32_t names_stamp = 0;
    // The code the process was last bound to run, with its decoded sites, and the machine's stretch then
    // (ScriptMachine::code_stretch_): within the same stretch the world has replaced no bytes, so a caller
    // that its callee returned to goes on in the same object without asking the world for it again.
    ScriptCode bound_code;
    DecodedCode* bound_decoded = nullptr;
    uint64_t bound_stretch = 0;
    // The object's length as checked at spawn is re-read at every entry: the world may replace the bytes.
    // The blocks a call's record holds deferred (ScriptMemory::Defer), in the order they were deferred: its
    // name table, then lent_names's bytes; its sender, then its caller's name; the names of its first
    // locals, then texts of that table. The record keeps the lent table past its release, until it is spawned
    // without it, also once the blocks are real, so that a text an instruction took from it stays good to the
    // instruction's end; while the record lives, its table holds the lent table's bytes when it holds one.
    bool deferred_table = false;
    bool deferred_sender = false;
    uint8_t deferred_locals = 0;
    std::shared_ptr<const std::vector<uint8_t>> lent_names;
};
