#pragma once

// The script machine's instruction set as data: for every opcode value its mnemonic, the shapes of its inline
// operands and where it may run. The interpreter, the registration scan, the assembler and the disassembler
// all decode through this one table, so an operand width is written down once. The table is expanded from
// the list in opcode_list.h.
//
// An instruction is one opcode byte followed by its operands, little-endian, without padding. Jump distances
// count from the ip after the instruction's last operand.

#include "engine/script/instructions/opcode_list.h"

#include <cstdint>

enum class OperandType : uint8_t
{
    S8,
    U8,
    S16,
    U16,
    S32,
    U32,
    F32,
};

// What an operand means to the assembler and the disassembler; the interpreter reads it by its type alone.
enum class OperandRole : uint8_t
{
    Value,  // an integer or float literal
    Name,   // an index into the process's name table
    Jump,   // a distance added to the ip after the instruction
    Count,  // the number of stack arguments or indexes the instruction takes
    Kind,   // a HandlerKind bit
    Unused, // read and skipped (the first word of the header-skip instruction)
};

struct OperandShape
{
    OperandType type;
    OperandRole role;
};

// How running code (a function, a handler, task code) answers an opcode value.
enum class RunningUse : uint8_t
{
    Runs,
    InvalidOpcode,     // "Invalid opcode (%d) encountered in object %s"
    HandlerDefinition, // "Handler definition in handler or function"
};

struct OpcodeInfo
{
    uint8_t number;
    const char* mnemonic;
    uint8_t operandCount;
    OperandShape operands[2];
    RunningUse running;
    // True for the opcodes a registration program carries out (header skip, jumps, end, variable pushes,
    // handler definitions, identifier conversion, process name, import).
    bool registration;
    // The HandlerKind a handler definition registers; 0 for every other opcode.
    uint32_t handlerKind;
    opcode::Family family;
    // The binary operator of a compound assignment; opcode::NONE for every other opcode.
    uint8_t combines;
    // Writes only the running process (see opcode_list.h).
    bool onlyProcess;
    // A leaf function may hold it.
    bool leaf;
};

// The lowest and highest opcode values the table knows; values outside, and those between that no line of
// the list has, have no entry.
constexpr int kFirstOpcode = opcode::kFirst;
constexpr int kLastOpcode = opcode::kLast;

// The entry of an opcode value, or null for a value no instruction uses.
const OpcodeInfo* FindOpcode(uint8_t number);
// The entry of a mnemonic (compared exactly), or null.
const OpcodeInfo* FindOpcodeByMnemonic(const char* mnemonic);
// The handler definition that registers the kind, or null.
const OpcodeInfo* FindHandlerDefinition(uint32_t kind);

int OperandWidth(OperandType type);
// The opcode byte plus the widths of its operands.
int InstructionLength(const OpcodeInfo& info);

// The full length of the instruction whose opcode byte lies at ip of an object of objectLength bytes; 0 when
// ip is at or past the end, the opcode has no entry, or the operands run past the end of the object.
uint32_t InstructionLengthAt(const uint8_t* object, uint32_t objectLength, uint32_t ip);

// One instruction with its operands read; integer operands are sign- or zero-extended by their type, an f32
// operand is in real (its integer slot holds the raw bits).
struct DecodedInstruction
{
    const OpcodeInfo* info;
    uint32_t ip;
    uint32_t length;
    int64_t operands[2];
    float real;
};

// Decodes the instruction at ip; false (and out.info null) under the conditions InstructionLengthAt gives 0.
bool DecodeInstruction(const uint8_t* object, uint32_t objectLength, uint32_t ip, DecodedInstruction& out);

// The HandlerKind names in bit order (bit k names kind 1 << k, k = 0 to 16): "RUN", "STOP", "USE", ...;
// null past bit 16. HandlerKindLabel gives the name of a single-bit kind, null for any other value.
const char* HandlerKindBitName(int bit);
const char* HandlerKindLabel(uint32_t kind);
// The kind of a name (compared exactly), 0 when none.
uint32_t HandlerKindFromLabel(const char* name);
