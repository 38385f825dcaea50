#pragma once

// The binary operators of the instruction sites on INT values, as the relation, arithmetic and integer
// instructions give their results, and the push of a result: shared by the forms of single runs, the fused
// loop idioms and the leaf bodies evaluated at once (leaf_body.h).

#include "engine/script/script_process.h"

#include <climits>
#include <cstdint>

namespace site_operators
{
// The INT result of a binary operator (a relation, arithmetic or an integer operator) as its instruction
// gives it; false for a divisor 0, which the instruction reports. One function per operator, so that each
// form works its operator out at compile time.
template <uint8_t OP> inline bool Apply(int32_t x, int32_t y, int32_t* out)
{
    const uint32_t ux = static_cast<uint32_t>(x);
    const uint32_t uy = static_cast<uint32_t>(y);
    switch (OP)
    {
    case 26:
        *out = x == y;
        return true;
    case 27:
        *out = x != y;
        return true;
    case 28:
        *out = x > y;
        return true;
    case 29:
        *out = x < y;
        return true;
    case 30:
        *out = x >= y;
        return true;
    case 31:
        *out = x <= y;
        return true;
    case 32:
        *out = static_cast<int32_t>(ux + uy);
        return true;
    case 33:
        *out = static_cast<int32_t>(ux - uy);
        return true;
    case 34:
        *out = static_cast<int32_t>(ux * uy);
        return true;
    case 35:
        if (y == 0)
            return false;
        *out = x == INT_MIN && y == -1 ? INT_MIN : x / y;
        return true;
    case 36:
        if (y == 0)
            return false;
        *out = y == -1 ? 0 : x % y;
        return true;
    case 37:
        *out = x & y;
        return true;
    case 38:
        *out = x | y;
        return true;
    case 39:
        *out = x ^ y;
        return true;
    case 41:
        *out = static_cast<int32_t>(ux << (uy & 31));
        return true;
    case 42:
        *out = x >> (uy & 31);
        return true;
    case 43:
        *out = x && y;
        return true;
    default:
        *out = x || y;
        return true;
    }
}

// Apply for an operator known only when the form runs.
inline bool ApplyAny(uint8_t op, int32_t x, int32_t y, int32_t* out)
{
    switch (op)
    {
#define VELMOTH_SITE_APPLY(N)                                                                                \
    case N:                                                                                                  \
        return Apply<N>(x, y, out);
        VELMOTH_SITE_APPLY(26)
        VELMOTH_SITE_APPLY(27)
        VELMOTH_SITE_APPLY(28)
        VELMOTH_SITE_APPLY(29)
        VELMOTH_SITE_APPLY(30)
        VELMOTH_SITE_APPLY(31)
        VELMOTH_SITE_APPLY(32)
        VELMOTH_SITE_APPLY(33)
        VELMOTH_SITE_APPLY(34)
        VELMOTH_SITE_APPLY(35)
        VELMOTH_SITE_APPLY(36)
        VELMOTH_SITE_APPLY(37)
        VELMOTH_SITE_APPLY(38)
        VELMOTH_SITE_APPLY(39)
        VELMOTH_SITE_APPLY(41)
        VELMOTH_SITE_APPLY(42)
        VELMOTH_SITE_APPLY(43)
#undef VELMOTH_SITE_APPLY
    default:
        return Apply<44>(x, y, out);
    }
}

// For an operator known only when a site is decoded: MAKE::For<N>() for the binary operator whose opcode N
// op is, MAKE::None() for any other opcode. The forms take their operator at compile time through it.
template <typename MAKE> auto ForBinary(uint8_t op) -> decltype(MAKE::None())
{
    switch (op)
    {
#define VELMOTH_SITE_BINARY(N)                                                                               \
    case N:                                                                                                  \
        return MAKE::template For<N>();
        VELMOTH_SITE_BINARY(26)
        VELMOTH_SITE_BINARY(27)
        VELMOTH_SITE_BINARY(28)
        VELMOTH_SITE_BINARY(29)
        VELMOTH_SITE_BINARY(30)
        VELMOTH_SITE_BINARY(31)
        VELMOTH_SITE_BINARY(32)
        VELMOTH_SITE_BINARY(33)
        VELMOTH_SITE_BINARY(34)
        VELMOTH_SITE_BINARY(35)
        VELMOTH_SITE_BINARY(36)
        VELMOTH_SITE_BINARY(37)
        VELMOTH_SITE_BINARY(38)
        VELMOTH_SITE_BINARY(39)
        VELMOTH_SITE_BINARY(41)
        VELMOTH_SITE_BINARY(42)
        VELMOTH_SITE_BINARY(43)
        VELMOTH_SITE_BINARY(44)
#undef VELMOTH_SITE_BINARY
    default:
        return MAKE::None();
    }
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

// The opcodes of the operator families.
inline bool IsBinary(uint8_t op)
{
    return (op >= 26 && op <= 39) || (op >= 41 && op <= 44);
}

inline bool IsAssignOp(uint8_t op)
{
    return op >= 53 && op <= 63;
}

inline bool IsStep(uint8_t op)
{
    return op >= 47 && op <= 50;
}

// The binary operator an assignment operator combines with.
inline uint8_t AssignOperator(uint8_t op)
{
    static const uint8_t OPERATORS[] = {32, 32, 33, 34, 35, 36, 41, 42, 37, 38, 39};
    return OPERATORS[op - 53];
}

} // namespace site_operators
