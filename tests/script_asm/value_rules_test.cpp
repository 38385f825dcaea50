/*
 * Feeds value_rules opcodes with chosen operands directly, with no script or machine involved.
 * IntAny, Numbers and Compound answer by their return value whether a result was computed and hand
 * the result back through a pointer, so the tables pair each expected value with that flag and
 * compare the value only where one is due. Stepped, StepPushes and NegateInt return their result
 * directly. The rows sit at the edges: overflow, zero divisors, shift counts of 32 and above, NaN
 * and mixed types.
 */
#include "engine/script/instructions/opcode_table.h"
#include "engine/script/machine/value_rules.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

using value_rules::FloatNumber;
using value_rules::IntNumber;
using value_rules::Number;

TEST(ValueRules, IntOperatorsWrapAndMaskAsTheInstructionsDo)
{
    struct Case
    {
        uint8_t op;
        int32_t x, y;
        // When this is false, IntAny must return false and expected is not looked at; its 0 only
        // fills the row.
        bool computed;
        int32_t expected;
    };
    // INT_MIN / -1 would be 2^31, which does not fit, so it wraps to INT_MIN with remainder 0.
    // Shift counts keep their low five bits: 33 acts as 1, so 1 becomes 2 and -8 becomes -4 with
    // its sign kept. Division cuts toward zero: -7 / 2 is -3, remainder -1.
    const Case cases[] = {
        {opcode::ADD, INT_MAX, 1, true, INT_MIN},
        {opcode::SUB, INT_MIN, 1, true, INT_MAX},
        {opcode::MUL, 65536, 65536, true, 0},
        {opcode::DIV, -7, 2, true, -3},
        {opcode::DIV, INT_MIN, -1, true, INT_MIN},
        {opcode::DIV, 5, 0, false, 0},
        {opcode::MOD, -7, 2, true, -1},
        {opcode::MOD, INT_MIN, -1, true, 0},
        {opcode::MOD, 5, 0, false, 0},
        {opcode::SHL, 1, 33, true, 2},
        {opcode::SHR, -8, 33, true, -4},
        {opcode::LAND, 2, 0, true, 0},
        {opcode::LOR, 0, -3, true, 1},
        {opcode::LT, -1, 3, true, 1},
        {opcode::GE, 3, 3, true, 1},
        {opcode::NE, 3, 3, true, 0},
    };
    for (const Case& c : cases)
    {
        int32_t out = 0;
        EXPECT_EQ(value_rules::IntAny(c.op, c.x, c.y, &out), c.computed) << FindOpcode(c.op)->mnemonic;
        if (c.computed)
            EXPECT_EQ(out, c.expected) << FindOpcode(c.op)->mnemonic << " " << c.x << " " << c.y;
    }
    int32_t out = 0;
    EXPECT_FALSE(value_rules::IntAny(opcode::NEG, 1, 1, &out)) << "no binary operator";
    EXPECT_EQ(value_rules::NegateInt(INT_MIN), INT_MIN);
}

TEST(ValueRules, FloatsCompareUnorderedAndRefuseOnlyTheDivisionsTheInstructionRefuses)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    Number out{};
    // NaN is unordered, so NE alone holds. The answer is an INT although one operand is a FLOAT.
    for (uint8_t op : {opcode::EQ, opcode::NE, opcode::GT, opcode::LT, opcode::GE, opcode::LE})
    {
        ASSERT_TRUE(value_rules::Numbers(op, FloatNumber(nan), IntNumber(1), &out));
        EXPECT_EQ(out.type, VALUE_INT);
        EXPECT_EQ(out.i, op == opcode::NE ? 1 : 0) << FindOpcode(op)->mnemonic;
    }
    ASSERT_TRUE(value_rules::Numbers(opcode::ADD, IntNumber(1), FloatNumber(2.5f), &out));
    EXPECT_EQ(out.type, VALUE_FLOAT);
    EXPECT_EQ(out.f, 3.5f);
    // A zero divisor is accepted only when both sides are FLOAT, where it gives infinity; with an
    // INT on either side the division is refused.
    ASSERT_TRUE(value_rules::Numbers(opcode::DIV, FloatNumber(5.0f), FloatNumber(0.0f), &out));
    EXPECT_TRUE(std::isinf(out.f));
    EXPECT_FALSE(value_rules::Numbers(opcode::DIV, FloatNumber(5.0f), IntNumber(0), &out));
    EXPECT_FALSE(value_rules::Numbers(opcode::DIV, IntNumber(5), FloatNumber(0.0f), &out));
    EXPECT_FALSE(value_rules::Numbers(opcode::MOD, FloatNumber(5.0f), IntNumber(2), &out)) << "INT only";
}

TEST(ValueRules, CompoundAssignmentsTakeTheirPairings)
{
    struct Case
    {
        uint8_t op;
        Number variable, value;
        bool computed, type_refused;
        Number expected;
    };
    // The result keeps the variable's type, so an INT variable refuses a FLOAT value. A zero
    // divisor also computes nothing, but leaves type_refused false, which tells the two failures
    // apart. A shift by 32 masks to 0 and leaves 1.
    const Case cases[] = {
        {opcode::ADD_ASSIGN, IntNumber(INT_MAX), IntNumber(1), true, false, IntNumber(INT_MIN)},
        {opcode::ADD_ASSIGN, FloatNumber(1.5f), IntNumber(1), true, false, FloatNumber(2.5f)},
        {opcode::ADD_ASSIGN, IntNumber(1), FloatNumber(1.5f), false, true, {}},
        {opcode::DIV_ASSIGN, FloatNumber(1.5f), IntNumber(0), false, false, {}},
        {opcode::DIV_ASSIGN, IntNumber(7), IntNumber(0), false, false, {}},
        {opcode::MOD_ASSIGN, IntNumber(7), IntNumber(0), false, false, {}},
        {opcode::MOD_ASSIGN, FloatNumber(7.0f), IntNumber(2), false, true, {}},
        {opcode::SHL_ASSIGN, IntNumber(1), IntNumber(32), true, false, IntNumber(1)},
    };
    for (const Case& c : cases)
    {
        Number out{};
        bool type_refused = false;
        EXPECT_EQ(value_rules::Compound(c.op, c.variable, c.value, &out, &type_refused), c.computed)
            << FindOpcode(c.op)->mnemonic;
        EXPECT_EQ(type_refused, c.type_refused) << FindOpcode(c.op)->mnemonic;
        if (c.computed)
        {
            EXPECT_EQ(out.type, c.expected.type);
            // Only the member that the type names is compared; for the other type both sides
            // become 0.
            EXPECT_EQ(out.type == VALUE_INT ? out.i : 0, c.expected.type == VALUE_INT ? c.expected.i : 0);
            EXPECT_EQ(out.type == VALUE_FLOAT ? out.f : 0.0f,
                      c.expected.type == VALUE_FLOAT ? c.expected.f : 0.0f);
        }
    }
}

TEST(ValueRules, StepsWrapAndLeaveTheOldOrTheNewValue)
{
    EXPECT_EQ(value_rules::Stepped(opcode::PRE_INC, INT_MAX), INT_MIN);
    EXPECT_EQ(value_rules::Stepped(opcode::POST_DEC, INT_MIN), INT_MAX);
    // The arguments are the old and the new value: a prefix step pushes the new one (4), a postfix
    // step the old one (5).
    EXPECT_EQ(value_rules::StepPushes(opcode::PRE_DEC, 5, 4), 4);
    EXPECT_EQ(value_rules::StepPushes(opcode::POST_INC, 5, 6), 5);
}
