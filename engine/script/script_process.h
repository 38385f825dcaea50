#pragma once

// One record of the process table and the local variables it carries. Records are never allocated or
// moved: the table is a fixed array of 100, named by index.

#include "engine/host/base/engine_string.h"
#include "engine/script/script_code.h"
#include "engine/script/script_types.h"

#include <cstdint>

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

struct LocalVariableTable
{
    LocalVariable* records = nullptr;
    // Record numbers sorted by name (byte-wise), for the binary search.
    int16_t* index = nullptr;
    int16_t count = 0;
    int16_t capacity = 0;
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
    // ProcessName and ProcessCodeName, made once at spawn for the messages and the relative names.
    EngineString name;
    EngineString code_name;
    // The object's length as checked at spawn is re-read at every entry: the world may replace the bytes.
};
