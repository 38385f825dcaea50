#pragma once

// The rules by which the script machine computes with values, each written once: what the relations, the
// arithmetic and the integer operators give for INTs and FLOATs, which divisions are refused, what a step
// of a counter leaves, what a compound assignment combines, and how a number is stored into a numeric
// variable. The ordinary instructions and every specialised form (the decoded sites, the leaf bodies) call
// these; a form adds only its guard (a type it does not take, a fault it leaves to the ordinary
// instruction, which reports it) and otherwise falls back to the instruction.
//
// Operators are named by their opcodes (opcode_list.h); a rule taking the operator as a template argument
// works it out at compile time, one taking it as a value works it out at run time.

#include "engine/script/instructions/opcode_list.h"
#include "engine/script/machine/script_types.h"

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace value_rules
{
// ---- INT with INT ----

// The INT a binary operator (a relation, an arithmetic or an integer operator) gives for two INTs: relations
// 1 or 0; + - * and << wrap around at 32 bits; a shift count is taken modulo 32 and >> keeps the sign; the
// one quotient that does not fit (INT_MIN / -1) wraps as the hardware would, and its remainder is 0; && and
// || give 1 or 0. False, with out untouched, for a divisor 0 of / or %, which the instruction reports.
template <uint8_t OP> inline bool Int(int32_t x, int32_t y, int32_t* out)
{
    static_assert(opcode::IsBinary(OP), "a binary operator");
    const uint32_t ux = static_cast<uint32_t>(x);
    const uint32_t uy = static_cast<uint32_t>(y);
    switch (OP)
    {
    case opcode::EQ:
        *out = x == y;
        return true;
    case opcode::NE:
        *out = x != y;
        return true;
    case opcode::GT:
        *out = x > y;
        return true;
    case opcode::LT:
        *out = x < y;
        return true;
    case opcode::GE:
        *out = x >= y;
        return true;
    case opcode::LE:
        *out = x <= y;
        return true;
    case opcode::ADD:
        *out = static_cast<int32_t>(ux + uy);
        return true;
    case opcode::SUB:
        *out = static_cast<int32_t>(ux - uy);
        return true;
    case opcode::MUL:
        *out = static_cast<int32_t>(ux * uy);
        return true;
    case opcode::DIV:
        if (y == 0)
            return false;
        *out = x == INT_MIN && y == -1 ? INT_MIN : x / y;
        return true;
    case opcode::MOD:
        if (y == 0)
            return false;
        *out = y == -1 ? 0 : x % y;
        return true;
    case opcode::AND:
        *out = x & y;
        return true;
    case opcode::OR:
        *out = x | y;
        return true;
    case opcode::XOR:
        *out = x ^ y;
        return true;
    case opcode::SHL:
        *out = static_cast<int32_t>(ux << (uy & 31));
        return true;
    case opcode::SHR:
        *out = x >> (uy & 31);
        return true;
    case opcode::LAND:
        *out = x && y;
        return true;
    default:
        *out = x || y;
        return true;
    }
}

// The binary operators' rows of the list, for a switch over them alone (as short as the operators are
// many): X(number) for each row whose family is a relation, arithmetic or an integer operator.
#define VELMOTH_VALUE_RULES_IF_RELATION(x) x
#define VELMOTH_VALUE_RULES_IF_ARITHMETIC(x) x
#define VELMOTH_VALUE_RULES_IF_INTEGER(x) x
#define VELMOTH_VALUE_RULES_IF_PLAIN(x)
#define VELMOTH_VALUE_RULES_IF_UNARY(x)
#define VELMOTH_VALUE_RULES_IF_STEP(x)
#define VELMOTH_VALUE_RULES_IF_COMPOUND(x)
#define VELMOTH_VALUE_RULES_IF_DEFINITION(x)
#define VELMOTH_VALUE_RULES_BINARY_ROW(number, id, mnemonic, operands, family, ...)                          \
    VELMOTH_VALUE_RULES_IF_##family(VELMOTH_VALUE_RULES_BINARY_CASE(number))

// For an operator known only when a site is decoded: MAKE::For<N>() for the binary operator N that op is,
// MAKE::None() for any other opcode, so that a form takes its operator at compile time.
template <typename MAKE> auto ForBinary(uint8_t op) -> decltype(MAKE::None())
{
    switch (op)
    {
#define VELMOTH_VALUE_RULES_BINARY_CASE(number)                                                              \
    case number:                                                                                             \
        return MAKE::template For<number>();
        VELMOTH_OPCODES(VELMOTH_VALUE_RULES_BINARY_ROW)
#undef VELMOTH_VALUE_RULES_BINARY_CASE
    default:
        return MAKE::None();
    }
}

// Int for an operator known only at run time; false for an opcode that is no binary operator.
inline bool IntAny(uint8_t op, int32_t x, int32_t y, int32_t* out)
{
    switch (op)
    {
#define VELMOTH_VALUE_RULES_BINARY_CASE(number)                                                              \
    case number:                                                                                             \
        return Int<number>(x, y, out);
        VELMOTH_OPCODES(VELMOTH_VALUE_RULES_BINARY_ROW)
#undef VELMOTH_VALUE_RULES_BINARY_CASE
    default:
        return false;
    }
}

// The unary INT operators: ~ (every bit), ! (1 for 0, else 0) and unary minus (wrapping around).
inline int32_t Complement(int32_t x)
{
    return ~x;
}

inline int32_t LogicalNot(int32_t x)
{
    return x == 0 ? 1 : 0;
}

inline int32_t NegateInt(int32_t x)
{
    return static_cast<int32_t>(0u - static_cast<uint32_t>(x));
}

// ---- Numbers: INT or FLOAT ----

struct Number
{
    int32_t type; // VALUE_INT or VALUE_FLOAT
    int32_t i;
    float f;
};

inline Number IntNumber(int32_t value)
{
    return Number{VALUE_INT, value, 0.0f};
}

inline Number FloatNumber(float value)
{
    Number n{VALUE_FLOAT, 0, value};
    std::memcpy(&n.i, &value, sizeof(n.i));
    return n;
}

// An INT taken as a FLOAT, wherever a FLOAT is asked for (an operand beside a FLOAT, a store into a FLOAT
// variable).
inline float ToFloat(int32_t value)
{
    return static_cast<float>(value);
}

inline float AsFloat(const Number& n)
{
    return n.type == VALUE_INT ? ToFloat(n.i) : n.f;
}

// A relation (op) on two values whose order is known: below 0 less, 0 equal, above 0 greater.
inline int32_t FromOrder(uint8_t op, int32_t order)
{
    int32_t result = 0;
    IntAny(op, order, 0, &result);
    return result;
}

// A relation on two floats: an unordered pair (a NaN) is neither less, greater nor equal, so only != holds.
inline int32_t FloatRelation(uint8_t op, float a, float b)
{
    if (a != a || b != b)
        return op == opcode::NE ? 1 : 0;
    return FromOrder(op, a < b ? -1 : (b < a ? 1 : 0));
}

// The IEEE result of + - * / on two floats (a FLOAT divisor 0.0 gives an infinity or a NaN).
inline float FloatArithmetic(uint8_t op, float a, float b)
{
    switch (op)
    {
    case opcode::ADD:
        return a + b;
    case opcode::SUB:
        return a - b;
    case opcode::MUL:
        return a * b;
    default:
        return a / b;
    }
}

// A division the instruction refuses: an INT divisor 0 (INT / INT, FLOAT / INT), or a FLOAT divisor 0.0 of an
// INT dividend. FLOAT / FLOAT is never refused.
inline bool DividesByZero(const Number& x, const Number& y)
{
    return (y.type == VALUE_INT && y.i == 0) || (x.type == VALUE_INT && y.type == VALUE_FLOAT && y.f == 0.0f);
}

// A binary operator on two numbers as its instruction gives it: two INTs as Int; with a FLOAT, a relation
// compares as floats (the INT converted) and + - * / compute in FLOAT. False for a division the instruction
// refuses and for an integer operator, which takes no FLOAT. Taken by value: out may be one of them.
inline bool Numbers(uint8_t op, Number x, Number y, Number* out)
{
    if (x.type == VALUE_INT && y.type == VALUE_INT)
    {
        out->type = VALUE_INT;
        return IntAny(op, x.i, y.i, &out->i);
    }
    if (opcode::IsRelation(op))
    {
        out->type = VALUE_INT;
        out->i = FloatRelation(op, AsFloat(x), AsFloat(y));
        return true;
    }
    if (opcode::FamilyOf(op) != opcode::Family::ARITHMETIC || (op == opcode::DIV && DividesByZero(x, y)))
        return false;
    *out = FloatNumber(FloatArithmetic(op, AsFloat(x), AsFloat(y)));
    return true;
}

// ---- Steps and compound assignments ----

// The value ++x, --x, x++ or x-- (op) stores: old + 1 or old - 1, wrapping around.
inline int32_t Stepped(uint8_t op, int32_t old_value)
{
    const bool up = op == opcode::PRE_INC || op == opcode::POST_INC;
    return static_cast<int32_t>(static_cast<uint32_t>(old_value) + (up ? 1u : 0xFFFFFFFFu));
}

// The value the step leaves on the stack: the new one for ++x and --x, the old one for x++ and x--.
inline int32_t StepPushes(uint8_t op, int32_t old_value, int32_t new_value)
{
    return op == opcode::PRE_INC || op == opcode::PRE_DEC ? new_value : old_value;
}

// What a compound assignment (op, one of +=, -=, ... ^=) makes of a numeric variable's value and the value
// combined into it: an INT variable takes only an INT value (its operator's Int); a FLOAT variable takes an
// INT or a FLOAT value for + - * / (in FLOAT). Refused is either a pairing the instruction reports as a type
// (*type_refused set) or a divisor 0 it reports as a division (*type_refused clear).
inline bool Compound(uint8_t op, const Number& variable, const Number& value, Number* out, bool* type_refused)
{
    const uint8_t combines = opcode::CompoundOperator(op);
    const bool int_int = variable.type == VALUE_INT && value.type == VALUE_INT;
    const bool into_float = variable.type == VALUE_FLOAT &&
                            (value.type == VALUE_INT || value.type == VALUE_FLOAT) &&
                            opcode::FamilyOf(combines) == opcode::Family::ARITHMETIC;
    *type_refused = !int_int && !into_float;
    if (*type_refused)
        return false;
    return Numbers(combines, variable, value, out);
}

// ---- Texts ----

// The text + joins (left text, then right text) into out, of capacity bytes: as much of left as fits before
// the terminator, then as much of right as fits after it.
inline void JoinTexts(const char* left, const char* right, char* out, size_t capacity)
{
    const size_t la = std::strlen(left);
    const size_t lb = std::strlen(right);
    const size_t take_a = la < capacity - 1 ? la : capacity - 1;
    const size_t take_b = lb < capacity - 1 - take_a ? lb : capacity - 1 - take_a;
    std::memcpy(out, left, take_a);
    std::memcpy(out + take_a, right, take_b);
    out[take_a + take_b] = '\0';
}

// ---- Stores ----

// The number a numeric local holds after an assignment of n: an INT into an INT, an INT or a FLOAT into a
// FLOAT (the INT converted). False, with nothing written, for a FLOAT into an INT, which the assignment
// converts its own way.
template <typename LOCAL> inline bool StoreNumber(LOCAL& local, const Number& n)
{
    if (local.type == VALUE_INT)
    {
        if (n.type != VALUE_INT)
            return false;
        local.value.i = n.i;
        return true;
    }
    local.value.f = AsFloat(n);
    return true;
}
} // namespace value_rules
