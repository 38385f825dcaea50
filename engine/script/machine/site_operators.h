#pragma once

// The push of a result as the instruction sites and the leaf bodies write it. The operator names below it
// are the value rules (value_rules.h) and the opcode list's families under the names the leaf bodies still
// use; new code calls value_rules and opcode directly.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/script_process.h"
#include "engine/script/machine/value_rules.h"

#include <cstdint>

namespace site_operators
{
// The INT result of a binary operator as its instruction gives it (value_rules::Int).
template <uint8_t OP> inline bool Apply(int32_t x, int32_t y, int32_t* out)
{
    return value_rules::Int<OP>(x, y, out);
}

inline bool ApplyAny(uint8_t op, int32_t x, int32_t y, int32_t* out)
{
    return value_rules::IntAny(op, x, y, out);
}

template <typename MAKE> auto ForBinary(uint8_t op) -> decltype(MAKE::None())
{
    return value_rules::ForBinary<MAKE>(op);
}

// An entry of the type, cleared as a push clears it.
inline void ClearEntry(StackEntry& entry, int32_t type)
{
    entry.type = type;
    entry.value.block = nullptr;
    entry.index_count = 0;
    entry.index_list = nullptr;
}

// A new top entry of the type, cleared as a push clears it; the caller has checked the room.
inline StackEntry& PushEntry(ScriptProcess& p, int32_t type)
{
    StackEntry& entry = p.stack[p.stack_top++];
    if (p.stack_top > p.stack_written)
        p.stack_written = p.stack_top;
    ClearEntry(entry, type);
    return entry;
}

inline void Push(ScriptProcess& p, int32_t value)
{
    PushEntry(p, VALUE_INT).value.i = value;
}

// The operator families, from the opcode list.
inline bool IsBinary(uint8_t op)
{
    return opcode::IsBinary(op);
}

inline bool IsAssignOp(uint8_t op)
{
    return opcode::IsCompound(op);
}

inline bool IsStep(uint8_t op)
{
    return opcode::IsStep(op);
}

// The binary operator an assignment operator combines with.
inline uint8_t AssignOperator(uint8_t op)
{
    return opcode::CompoundOperator(op);
}

} // namespace site_operators
