#pragma once

// The script system's enumerations and its one stack slot type. The member names (INT, STACK OVERFLOW, ACTIVE,
// USE ...) are what the script log prints, so the name tables beside them must not change.

#include <cstdint>

enum ValueType : int32_t
{
    VALUE_UNKNOWN = 0,
    VALUE_ERROR = 1,
    VALUE_INT = 2,
    VALUE_FLOAT = 3,
    VALUE_STRING = 4,
    VALUE_RESOURCEID = 5,
    VALUE_BOOLEAN = 6,
    VALUE_IDENT = 7,
    VALUE_IDENT_STRUCT = 8,
    VALUE_TABLE_IDENT = 9,
    VALUE_VAR_IDENT = 10,
    VALUE_TABLE_STRING = 11,
    VALUE_VAR_STRING = 12,
    VALUE_VAR = 13,
    VALUE_ARRAY = 14,
    VALUE_DUMMY = 15,
    VALUE_ANY = 16,
};

// "UNKNOWN" for a value outside the table.
const char* ValueTypeName(int32_t type);

enum InterpreterError : int32_t
{
    ERROR_NONE = 0,
    ERROR_STACK_OVERFLOW = 1,
    ERROR_STACK_UNDERFLOW = 2,
    ERROR_STACK_INVALIDTYPE = 3,
    ERROR_INVALID_OPCODE = 4,
    ERROR_DIVISION = 5,
    ERROR_VARIABLE = 6,
    ERROR_PARAMETER = 7,
    ERROR_GENERIC = 8,
    ERROR_UNKNOWN = 9,
};

// "UNKNOWN ERROR" for a value outside the table.
const char* InterpreterErrorName(int32_t error);

enum ProcessKind : int32_t
{
    FUNCTION_CALL = 0,
    HANDLER_REGISTRATION = 1,
    SYSTEM_HANDLER = 2,
    USER_HANDLER = 3,
    CALLED_HANDLER = 4,
    TASK_CODE = 5,
};

// Both the state of a process record and the result codes of the interpreter.
enum ProcessState : int32_t
{
    ACTIVE = 0,
    PASSIVE = 1,
    DONE = 2,
    ERROR = 3,
    FREE = 4,
    PROTECTED = 5,
    PS_PLAN = 6,
    PS_CTXSW = 7,
    PS_RUNSCENE = 8,
    PS_CALLSCENE = 9,
    PS_RETURNSCENE = 10,
    PS_ADDOBJECT = 11,
    PS_HIDEOBJECT = 12,
    PS_NEWGAME = 13,
    PS_LOADGAME = 14,
    PS_LOADNODE = 15,
    PS_CALL = 16,
    PS_CALLNOWAIT = 17,
    PS_SETONMOUSE = 18,
    PS_IMPORT = 19,
    PS_QUIT = 20,
    PS_NOP = 21,
    PS_SKIPPED = 22,
};

// "unknown" for a value without a name (PS_LOADNODE and PS_QUIT have none).
const char* ProcessStateName(int32_t state);

enum HandlerKind : uint32_t
{
    HANDLER_NONE = 0,
    HANDLER_RUN = 1,
    HANDLER_STOP = 2,
    HANDLER_USE = 4,
    HANDLER_USEMOUSE = 8,
    HANDLER_USEWITH = 16,
    HANDLER_INFO = 32,
    HANDLER_INFOMOUSE = 64,
    HANDLER_INFOWITH = 128,
    HANDLER_TRAPIN = 256,
    HANDLER_TRAPOUT = 512,
    HANDLER_ONKEY = 1024,
    HANDLER_EVENT = 2048,
    HANDLER_EVENTMOUSE = 4096,
    HANDLER_EVENTWITH = 8192,
    HANDLER_MOUSEMOVE = 16384,
    HANDLER_MOUSEIN = 32768,
    HANDLER_MOUSEOUT = 65536,
};

// The name of a single-bit kind; null for anything else.
const char* HandlerKindName(uint32_t kind);

// One slot of the evaluation stack. Texts of STRING, IDENT and IDENT STRUCT and the index list are owned
// script-memory blocks; TABLE and VAR texts point into the name table or a local variable.
struct StackEntry
{
    int32_t type;
    union
    {
        int32_t i;
        float f;
        uint32_t id;
        char* text;
        void* block;
    } value;
    uint16_t index_count;
    uint16_t* index_list;
};

const int STACK_SIZE = 100;
const uint16_t NO_PROCESS = 65535;
