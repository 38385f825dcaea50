/*
 * Pins down the opcode table: which byte values are opcodes, which of them may run, what operands
 * they take and which handler kinds they define. Several tests walk all 256 byte values through
 * FindOpcode, where null marks a value without an instruction, and compare the columns of an entry
 * with each other or with lists written out here. The others look up single entries or decode
 * small byte arrays, including instructions cut off by the end of the object.
 */
#include "engine/script/instructions/opcode_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace
{

struct ShapeCase
{
    const char* mnemonic;
    std::vector<OperandType> types;
};

// Returns the table's own entry and no copy, so tests may compare its address. For an unknown
// mnemonic it records the failure and returns an empty entry, which lets the test go on without
// following a null pointer; that entry is static because the reference outlives the call.
const OpcodeInfo& Info(const char* mnemonic)
{
    const OpcodeInfo* info = FindOpcodeByMnemonic(mnemonic);
    EXPECT_NE(info, nullptr) << mnemonic;
    static const OpcodeInfo none{};
    return info ? *info : none;
}

} // namespace

TEST(OpcodeTable, HasTwoHundredAndOneOpcodesValidInRunningCode)
{
    int running = 0;
    int known = 0;
    // The counter is an int because a uint8_t wraps from 255 to 0 and the loop would never end.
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
    // Of the 219 known opcodes 18 do not run: the 17 handler definitions and import, which the
    // next test checks by name.
    EXPECT_EQ(running, 201);
    // 223 values from the first to the last, of which four have no instruction.
    EXPECT_EQ(kLastOpcode - kFirstOpcode + 1, 223);
    EXPECT_EQ(known, 219);
    for (int number = 0; number < 256; ++number)
        if (number < kFirstOpcode || number > kLastOpcode)
            EXPECT_EQ(FindOpcode(static_cast<uint8_t>(number)), nullptr) << number;
}

// The handler definitions in the order of their opcodes, with the kinds they register.
struct DefinitionCase
{
    const char* mnemonic;
    uint32_t kind;
};

// Each kind is a single bit. The order of the rows matters, since DefinitionsRegisterTheirKinds
// adds the row index to the first opcode number. Sorting by kind would break that: handler_event
// with 2048 is row 8 and handler_trapin with 256 is row 11.
const DefinitionCase DEFINITIONS[] = {
    {"handler_run", 1},           {"handler_stop", 2},         {"handler_use", 4},
    {"handler_usemouse", 8},      {"handler_usewith", 16},     {"handler_info", 32},
    {"handler_infomouse", 64},    {"handler_infowith", 128},   {"handler_event", 2048},
    {"handler_eventmouse", 4096}, {"handler_eventwith", 8192}, {"handler_trapin", 256},
    {"handler_trapout", 512},     {"handler_onkey", 1024},     {"handler_mousemove", 16384},
    {"handler_mousein", 32768},   {"handler_mouseout", 65536},
};

TEST(OpcodeTable, RefusesDefinitionsAndImportInRunningCode)
{
    for (const DefinitionCase& d : DEFINITIONS)
    {
        const OpcodeInfo& info = Info(d.mnemonic);
        EXPECT_TRUE(info.registration);
        // handler_run and handler_onkey are refused as invalid opcodes, the other 15 as handler
        // definitions; a change that merges the two answers fails here.
        const bool invalid =
            std::string(d.mnemonic) == "handler_run" || std::string(d.mnemonic) == "handler_onkey";
        EXPECT_EQ(info.running, invalid ? RunningUse::InvalidOpcode : RunningUse::HandlerDefinition)
            << d.mnemonic;
    }
    EXPECT_EQ(Info("import").running, RunningUse::InvalidOpcode);
    EXPECT_TRUE(Info("import").registration);

    // Collected from the whole table and compared as a set, so an opcode wrongly marked is found
    // as well as one that lost its mark. Nine opcodes and the 17 definitions make 26.
    std::set<std::string> registration;
    for (int number = 0; number < 256; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (info && info->registration)
            registration.insert(info->mnemonic);
    }
    std::set<std::string> expected = {
        "header", "jz", "jmp", "end", "push_var16", "push_var8", "stack_to_ident", "process_name", "import"};
    for (const DefinitionCase& d : DEFINITIONS)
        expected.insert(d.mnemonic);
    EXPECT_EQ(registration, expected);
}

TEST(OpcodeTable, DefinitionsRegisterTheirKinds)
{
    // The definitions take consecutive values; EVENT, EVENTMOUSE and EVENTWITH come before TRAPIN, TRAPOUT
    // and ONKEY.
    const int first = Info(DEFINITIONS[0].mnemonic).number;
    for (size_t i = 0; i < sizeof(DEFINITIONS) / sizeof(DEFINITIONS[0]); ++i)
    {
        EXPECT_EQ(Info(DEFINITIONS[i].mnemonic).number, first + static_cast<int>(i))
            << DEFINITIONS[i].mnemonic;
        EXPECT_EQ(Info(DEFINITIONS[i].mnemonic).handlerKind, DEFINITIONS[i].kind) << DEFINITIONS[i].mnemonic;
        // Compares addresses: the search by kind must end at the same entry as the search by
        // mnemonic.
        EXPECT_EQ(FindHandlerDefinition(DEFINITIONS[i].kind), &Info(DEFINITIONS[i].mnemonic));
    }
    EXPECT_EQ(Info("end").handlerKind, 0u);
    // Kind 0 stands for an opcode that defines no handler, so a search for it must find nothing,
    // not the first such opcode.
    EXPECT_EQ(FindHandlerDefinition(0), nullptr);
}

TEST(OpcodeTable, OperandShapes)
{
    using T = OperandType;
    const ShapeCase cases[] = {
        {"header", {T::U16, T::S16}},
        {"bind_params", {T::S32}},
        {"jz", {T::S16}},
        {"jmp", {T::S16}},
        {"end", {}},
        {"push_int32", {T::S32}},
        {"push_int16", {T::S16}},
        {"push_int8", {T::S8}},
        {"push_float", {T::F32}},
        {"push_string", {T::U32}},
        {"push_var16", {T::S16}},
        {"push_var8", {T::S8}},
        {"push_var_indexed", {T::S32, T::S32}},
        {"load16", {T::S16}},
        {"load8", {T::U8}},
        {"handler_use", {T::S16}},
        {"print", {T::S32}},
        {"stack_to_ident_indexed", {T::S32}},
        {"call_handler", {T::U32}},
        {"has_handler", {T::U32}},
        {"kill_handler", {T::U32}},
        {"handler_running", {T::U32}},
        {"substr", {T::S32}},
        {"find_path", {T::S32}},
        {"add_task_code", {T::S32, T::S16}},
        {"stop_sound_emitter", {T::S32}},
        {"save_node", {}},
    };
    for (const ShapeCase& c : cases)
    {
        const OpcodeInfo& info = Info(c.mnemonic);
        // A wrong count stops the test here, because the loop below indexes the operands by the
        // expected list.
        ASSERT_EQ(info.operandCount, c.types.size()) << c.mnemonic;
        // Starts with the opcode byte; add_task_code then adds 4 and 2 and comes to 7.
        int length = 1;
        for (size_t i = 0; i < c.types.size(); ++i)
        {
            EXPECT_EQ(info.operands[i].type, c.types[i]) << c.mnemonic << " operand " << i;
            length += OperandWidth(c.types[i]);
        }
        EXPECT_EQ(InstructionLength(info), length) << c.mnemonic;
    }
    EXPECT_EQ(Info("call_handler").operands[0].role, OperandRole::Kind);
    EXPECT_EQ(Info("load8").operands[0].role, OperandRole::Name);
    EXPECT_EQ(Info("add_task_code").operands[1].role, OperandRole::Jump);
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
    EXPECT_EQ(FindOpcodeByMnemonic("print")->number, opcode::PRINT);
    EXPECT_EQ(FindOpcodeByMnemonic("find_path")->number, opcode::FIND_PATH);
    EXPECT_EQ(FindOpcodeByMnemonic("PRINT"), nullptr);
    EXPECT_EQ(FindOpcodeByMnemonic(nullptr), nullptr);
}

TEST(OpcodeTable, InstructionLengthIsBoundedByTheObject)
{
    // push_int32 5, jz -2, end, then a cut push_int16.
    const uint8_t code[] = {opcode::PUSH_INT32, 5, 0, 0, 0, opcode::JUMP_IF_ZERO, 0xFE, 0xFF, opcode::END,
                            opcode::PUSH_INT16, 1};
    const uint32_t size = sizeof(code);
    // A length of 0 means that no whole instruction lies at this position. Code that steps by the
    // length has to test for it, or it never moves on.
    EXPECT_EQ(InstructionLengthAt(code, size, 0), 5u);
    EXPECT_EQ(InstructionLengthAt(code, size, 5), 3u);
    EXPECT_EQ(InstructionLengthAt(code, size, 8), 1u);
    EXPECT_EQ(InstructionLengthAt(code, size, 9), 0u) << "operand cut by the end";
    EXPECT_EQ(InstructionLengthAt(code, size, size), 0u);
    EXPECT_EQ(InstructionLengthAt(code, 4, 0), 0u) << "object shorter than the instruction";
    EXPECT_EQ(InstructionLengthAt(nullptr, 10, 0), 0u);
    for (int number = 0; number < 256; ++number)
    {
        // Three bytes follow the number so that the 0 comes from the unknown opcode and not from
        // an empty rest.
        const uint8_t unknown[] = {static_cast<uint8_t>(number), 0, 0, 0};
        if (FindOpcode(unknown[0]) == nullptr)
            EXPECT_EQ(InstructionLengthAt(unknown, 4, 0), 0u) << number;
    }
}

TEST(OpcodeTable, DecodesOperandsByTheirSigns)
{
    // clang-format off
    const uint8_t code[] = {
        opcode::JUMP_IF_ZERO, 0xFE, 0xFF,                         // jz -2
        opcode::LOAD8, 200,                                       // load8 200 (unsigned)
        opcode::PUSH_VAR8, 200,                                   // push_var8 -56 (signed)
        opcode::CALL_HANDLER, 0xFF, 0xFF, 0xFF, 0xFF,             // call_handler 0xFFFFFFFF
        opcode::PUSH_FLOAT, 0x00, 0x00, 0xC0, 0x3F,               // push_float 1.5
        opcode::ADD_TASK_CODE, 3, 0, 0, 0, 0x10, 0x00,            // add_task_code 3, +16
    };
    // clang-format on
    const uint32_t size = sizeof(code);
    DecodedInstruction in;
    ASSERT_TRUE(DecodeInstruction(code, size, 0, in));
    EXPECT_EQ(in.operands[0], -2);
    ASSERT_TRUE(DecodeInstruction(code, size, 3, in));
    EXPECT_EQ(in.operands[0], 200);
    ASSERT_TRUE(DecodeInstruction(code, size, 5, in));
    // The same byte as for load8, but read as signed: 200 - 256 = -56.
    EXPECT_EQ(in.operands[0], -56);
    ASSERT_TRUE(DecodeInstruction(code, size, 7, in));
    EXPECT_EQ(in.operands[0], 0xFFFFFFFFll);
    ASSERT_TRUE(DecodeInstruction(code, size, 12, in));
    // A float is read from real, not from operands. Its bytes, low one first, are 0x3FC00000,
    // which is 1.5.
    EXPECT_EQ(in.real, 1.5f);
    ASSERT_TRUE(DecodeInstruction(code, size, 17, in));
    EXPECT_EQ(in.length, 7u);
    EXPECT_EQ(in.operands[0], 3);
    EXPECT_EQ(in.operands[1], 16);
    // The last instruction fills bytes 17 to 23, so a size of 23 cuts off its final byte. The
    // failed call must also clear info, which still pointed to add_task_code from the call before.
    EXPECT_FALSE(DecodeInstruction(code, size - 1, 17, in));
    EXPECT_EQ(in.info, nullptr);
}

TEST(OpcodeTable, HandlerKindNames)
{
    // HandlerKindBitName takes a bit number from 0 to 16, HandlerKindLabel the value itself, so
    // MOUSEOUT is bit 16 in one and 65536 in the other. A value of two bits, such as 3, has no
    // label.
    EXPECT_STREQ(HandlerKindBitName(0), "RUN");
    EXPECT_STREQ(HandlerKindBitName(16), "MOUSEOUT");
    EXPECT_EQ(HandlerKindBitName(17), nullptr);
    EXPECT_STREQ(HandlerKindLabel(2048), "EVENT");
    EXPECT_EQ(HandlerKindLabel(3), nullptr);
    EXPECT_EQ(HandlerKindFromLabel("USEWITH"), 16u);
    EXPECT_EQ(HandlerKindFromLabel("use"), 0u);
}

TEST(OpcodeTable, FamilyColumnsAgree)
{
    for (int number = 0; number < 256; ++number)
    {
        const OpcodeInfo* info = FindOpcode(static_cast<uint8_t>(number));
        if (!info)
            continue;
        const uint8_t op = info->number;
        // A compound assignment combines with a binary operator that computes (no relation).
        if (opcode::IsCompound(op))
        {
            EXPECT_TRUE(opcode::IsBinary(info->combines)) << info->mnemonic;
            EXPECT_FALSE(opcode::IsRelation(info->combines)) << info->mnemonic;
        }
        else
            EXPECT_EQ(info->combines, opcode::NONE) << info->mnemonic;
        // Works in both directions: a definition without a kind fails, and so does any other
        // opcode that carries one.
        EXPECT_EQ(info->handlerKind != 0, info->family == opcode::Family::DEFINITION) << info->mnemonic;
        // Every operator, step and store a leaf may hold changes the process alone where it is a binary
        // operator; a handler definition is neither.
        if (opcode::IsBinary(op))
            EXPECT_TRUE(info->leaf && info->onlyProcess) << info->mnemonic;
        if (info->family == opcode::Family::DEFINITION)
            EXPECT_FALSE(info->leaf || info->onlyProcess) << info->mnemonic;
    }
    // Two fixed pairs, because the loop above would also accept a compound entry that names the
    // wrong binary operator.
    EXPECT_EQ(opcode::CompoundOperator(opcode::ADD_ASSIGN2), opcode::ADD);
    EXPECT_EQ(opcode::CompoundOperator(opcode::SHR_ASSIGN), opcode::SHR);
}
