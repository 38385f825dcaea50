#pragma once

// Reading the instructions a decoded site stands for, written once for every site form (site_forms.cpp and
// the loop idioms of loop_site_forms.cpp): a run of whole instructions through the opcode table, and the
// questions the forms ask of one instruction (is it a value the form can take, a push of a local's name,
// where does a jump lead).

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/script_process.h"

#include <cstdint>

struct SiteInstruction
{
    uint8_t op = opcode::NONE;
    uint32_t at = 0;     // its ip
    uint32_t next = 0;   // the ip after it
    int64_t operand = 0; // the first operand
    int64_t second = 0;  // the second operand (the header skip's distance)
};

// Up to max whole instructions from ip, inside the object and within span bytes of ip; how many.
inline int ReadSiteRun(const uint8_t* data, uint32_t size, uint32_t ip, uint32_t span, SiteInstruction* out,
                       int max)
{
    int count = 0;
    for (uint32_t at = ip; count < max;)
    {
        DecodedInstruction decoded;
        if (!DecodeInstruction(data, size, at, decoded) || at + decoded.length - ip > span)
            break;
        out[count++] = {decoded.info->number, at, at + decoded.length, decoded.operands[0],
                        decoded.operands[1]};
        at += decoded.length;
    }
    return count;
}

// A name index the forms can keep: one whose local the process remembers by index.
inline bool IsKeptName(int64_t name)
{
    return name >= 0 && name < LOCAL_NAME_SLOTS;
}

// A value a form can take: a constant INT or FLOAT (real set, its bits in operand), or a local loaded by a
// kept name.
inline bool IsValueSource(const SiteInstruction& in, bool* local, bool* real, int32_t* operand)
{
    *real = in.op == opcode::PUSH_FLOAT;
    *local = false;
    if (in.op == opcode::PUSH_INT32 || in.op == opcode::PUSH_INT16 || in.op == opcode::PUSH_INT8 ||
        in.op == opcode::PUSH_FLOAT)
    {
        *operand = static_cast<int32_t>(static_cast<uint32_t>(in.operand));
        return true;
    }
    if ((in.op == opcode::LOAD16 || in.op == opcode::LOAD8) && IsKeptName(in.operand))
    {
        *local = true;
        *operand = static_cast<int32_t>(in.operand);
        return true;
    }
    return false;
}

// IsValueSource for the forms that take INTs only: a FLOAT constant is none.
inline bool IsIntSource(const SiteInstruction& in, bool* local, int32_t* operand)
{
    bool real = false;
    return IsValueSource(in, local, &real, operand) && !real;
}

// A push of a local's name by a kept name.
inline bool IsVarPush(const SiteInstruction& in)
{
    return (in.op == opcode::PUSH_VAR16 || in.op == opcode::PUSH_VAR8) && IsKeptName(in.operand);
}

// Where a jump (jz, jmp) leads; the header skip's distance is its second operand.
inline uint16_t JumpTarget(const SiteInstruction& jump)
{
    const int64_t distance = jump.op == opcode::HEADER_SKIP ? jump.second : jump.operand;
    return static_cast<uint16_t>(jump.next + static_cast<int16_t>(distance));
}
