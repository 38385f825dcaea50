#include "engine/script/opcode_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

struct ShapeCase
{
    int opcode;
    std::vector<OperandType> types;
};

} // namespace

TEST(OpcodeTable, HasTwoHundredAndOneOpcodesValidInRunningCode)
{
    int running = 0;
    int known = 0;
    for (int number = 0; number < 256; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (!info)
            continue;
        ++known;
        EXPECT_EQ(info->number, number);
        if (info->running == RunningUse::Runs)
            ++running;
    }
    EXPECT_EQ(running, 201);
    // 223 values from 4 to 226, of which 6, 7, 22 and 209 have no instruction.
    EXPECT_EQ(known, 219);
    for (int number : {0, 1, 2, 3, 6, 7, 22, 209, 227, 255})
        EXPECT_EQ(FindOpcode(static_cast<uint8_t>(number)), nullptr) << number;
}

TEST(OpcodeTable, RefusesDefinitionsAndImportInRunningCode)
{
    for (int number = 64; number <= 80; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        ASSERT_NE(info, nullptr);
        EXPECT_TRUE(info->registration);
        EXPECT_EQ(info->running,
                  number == 64 || number == 77 ? RunningUse::InvalidOpcode : RunningUse::HandlerDefinition)
            << number;
    }
    EXPECT_EQ(FindOpcode(161)->running, RunningUse::InvalidOpcode);
    EXPECT_TRUE(FindOpcode(161)->registration);

    std::set<int> registration;
    for (int number = 0; number < 256; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (info && info->registration)
            registration.insert(number);
    }
    std::set<int> expected = {4, 8, 9, 12, 19, 20, 97, 99, 161};
    for (int number = 64; number <= 80; ++number)
        expected.insert(number);
    EXPECT_EQ(registration, expected);
}

TEST(OpcodeTable, DefinitionsRegisterTheirKinds)
{
    // EVENT, EVENTMOUSE and EVENTWITH come before TRAPIN, TRAPOUT and ONKEY.
    const uint32_t kinds[] = {1,    2,    4,   8,   16,   32,    64,    128,  2048,
                              4096, 8192, 256, 512, 1024, 16384, 32768, 65536};
    for (int i = 0; i < 17; ++i)
        EXPECT_EQ(FindOpcode(static_cast<uint8_t>(64 + i))->handlerKind, kinds[i]) << 64 + i;
    EXPECT_EQ(FindOpcode(12)->handlerKind, 0u);
}

TEST(OpcodeTable, OperandShapes)
{
    using T = OperandType;
    const ShapeCase cases[] = {
        {4, {T::U16, T::S16}},   {5, {T::S32}},   {8, {T::S16}},
        {9, {T::S16}},           {12, {}},        {14, {T::S32}},
        {15, {T::S16}},          {16, {T::S8}},   {17, {T::F32}},
        {18, {T::U32}},          {19, {T::S16}},  {20, {T::S8}},
        {21, {T::S32, T::S32}},  {24, {T::S16}},  {25, {T::U8}},
        {66, {T::S16}},          {101, {T::S32}}, {107, {T::S32}},
        {114, {T::U32}},         {116, {T::U32}}, {117, {T::U32}},
        {118, {T::U32}},         {139, {T::S32}}, {175, {T::S32}},
        {208, {T::S32, T::S16}}, {222, {T::S32}}, {226, {}},
    };
    for (const ShapeCase& c : cases)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(c.opcode));
        ASSERT_NE(info, nullptr) << c.opcode;
        ASSERT_EQ(info->operandCount, c.types.size()) << c.opcode;
        int length = 1;
        for (size_t i = 0; i < c.types.size(); ++i)
        {
            EXPECT_EQ(info->operands[i].type, c.types[i]) << c.opcode << " operand " << i;
            length += OperandWidth(c.types[i]);
        }
        EXPECT_EQ(InstructionLength(*info), length) << c.opcode;
    }
    EXPECT_EQ(FindOpcode(114)->operands[0].role, OperandRole::Kind);
    EXPECT_EQ(FindOpcode(25)->operands[0].role, OperandRole::Name);
    EXPECT_EQ(FindOpcode(208)->operands[1].role, OperandRole::Jump);
}

TEST(OpcodeTable, MnemonicsAreUniqueAndFoundBack)
{
    std::set<std::string> seen;
    for (int number = 0; number < 256; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (!info)
            continue;
        EXPECT_TRUE(seen.insert(info->mnemonic).second) << info->mnemonic;
        EXPECT_EQ(FindOpcodeByMnemonic(info->mnemonic), info);
    }
    EXPECT_EQ(FindOpcodeByMnemonic("print")->number, 101);
    EXPECT_EQ(FindOpcodeByMnemonic("find_path")->number, 175);
    EXPECT_EQ(FindOpcodeByMnemonic("PRINT"), nullptr);
    EXPECT_EQ(FindOpcodeByMnemonic(nullptr), nullptr);
}

TEST(OpcodeTable, InstructionLengthIsBoundedByTheObject)
{
    // push_int32 5, jz -2, end, then a cut push_int16.
    const uint8_t code[] = {14, 5, 0, 0, 0, 8, 0xFE, 0xFF, 12, 15, 1};
    const uint32_t size = sizeof(code);
    EXPECT_EQ(InstructionLengthAt(code, size, 0), 5u);
    EXPECT_EQ(InstructionLengthAt(code, size, 5), 3u);
    EXPECT_EQ(InstructionLengthAt(code, size, 8), 1u);
    EXPECT_EQ(InstructionLengthAt(code, size, 9), 0u) << "operand cut by the end";
    EXPECT_EQ(InstructionLengthAt(code, size, size), 0u);
    EXPECT_EQ(InstructionLengthAt(code, 4, 0), 0u) << "object shorter than the instruction";
    EXPECT_EQ(InstructionLengthAt(nullptr, 10, 0), 0u);
    const uint8_t unknown[] = {209, 0, 0, 0};
    EXPECT_EQ(InstructionLengthAt(unknown, 4, 0), 0u);
}

TEST(OpcodeTable, DecodesOperandsByTheirSigns)
{
    const uint8_t code[] = {
        8,   0xFE, 0xFF,                         // jz -2
        25,  200,                                // load8 200 (unsigned)
        20,  200,                                // push_var8 -56 (signed)
        114, 0xFF, 0xFF, 0xFF, 0xFF,             // call_handler 0xFFFFFFFF
        17,  0x00, 0x00, 0xC0, 0x3F,             // push_float 1.5
        208, 3,    0,    0,    0,    0x10, 0x00, // add_task_code 3, +16
    };
    const uint32_t size = sizeof(code);
    DecodedInstruction in;
    ASSERT_TRUE(DecodeInstruction(code, size, 0, in));
    EXPECT_EQ(in.operands[0], -2);
    ASSERT_TRUE(DecodeInstruction(code, size, 3, in));
    EXPECT_EQ(in.operands[0], 200);
    ASSERT_TRUE(DecodeInstruction(code, size, 5, in));
    EXPECT_EQ(in.operands[0], -56);
    ASSERT_TRUE(DecodeInstruction(code, size, 7, in));
    EXPECT_EQ(in.operands[0], 0xFFFFFFFFll);
    ASSERT_TRUE(DecodeInstruction(code, size, 12, in));
    EXPECT_EQ(in.real, 1.5f);
    ASSERT_TRUE(DecodeInstruction(code, size, 17, in));
    EXPECT_EQ(in.length, 7u);
    EXPECT_EQ(in.operands[0], 3);
    EXPECT_EQ(in.operands[1], 16);
    EXPECT_FALSE(DecodeInstruction(code, size - 1, 17, in));
    EXPECT_EQ(in.info, nullptr);
}

TEST(OpcodeTable, HandlerKindNames)
{
    EXPECT_STREQ(HandlerKindBitName(0), "RUN");
    EXPECT_STREQ(HandlerKindBitName(16), "MOUSEOUT");
    EXPECT_EQ(HandlerKindBitName(17), nullptr);
    EXPECT_STREQ(HandlerKindLabel(2048), "EVENT");
    EXPECT_EQ(HandlerKindLabel(3), nullptr);
    EXPECT_EQ(HandlerKindFromLabel("USEWITH"), 16u);
    EXPECT_EQ(HandlerKindFromLabel("use"), 0u);
}
