// Count operands of print, format and the indexed identifier (stack_to_ident_indexed) as a damaged or hostile
// script object may hold them: counts with the top bit set, all bits set or deeper than the stack end the
// process with the stack's or the command's error, never with an overflow of the count.

#include "script_fixture.h"

#include <cstdint>

using Lines = std::vector<std::string>;

TEST_F(ScriptFixture, HostileCountOperandsEndAsTheCommandsSay)
{
    struct Case
    {
        uint8_t opcode;
        uint32_t count;
        Lines expected;
    };
    const std::string underflow = "STACK_UNDERFLOW encountered at addr ";
    const std::string parameter = "PARAMETER ERROR encountered at addr ";
    // The stack holds one entry here, the format; a count of 1 takes it alone.
    const Case cases[] = {
        {opcode::PRINT, 1, {"left %d", "after"}},
        {opcode::PRINT, 0x80000000u, {"stack underflow", underflow}},
        {opcode::PRINT, 0xFFFFFFFFu, {"stack underflow", underflow}},
        {opcode::PRINT, 0, {"stack underflow", underflow}},
        {opcode::PRINT, 50, {"stack underflow", underflow}},
        {opcode::FORMAT, 1, {"got left %d", "after"}},
        {opcode::FORMAT, 0x80000000u, {"stack underflow", underflow}},
        {opcode::FORMAT, 0xFFFFFFFFu, {"stack underflow", underflow}},
        {opcode::FORMAT, 50, {"stack underflow", underflow}},
        {opcode::STACK_TO_IDENT_INDEXED, 0x80000000u, {"Invalid number of indices", parameter}},
        {opcode::STACK_TO_IDENT_INDEXED, 0xFFFFFFFFu, {"Invalid number of indices", parameter}},
        {opcode::STACK_TO_IDENT_INDEXED, 2, {"Invalid number of indices", parameter}},
        {opcode::STACK_TO_IDENT_INDEXED, 50, {"Invalid number of indices", parameter}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i)
    {
        const Case& c = cases[i];
        CodeBuilder code;
        const int left = code.Name("left %d");
        const int got = code.Name("got %s");
        const int after = code.Name("after");
        code.PushString(left).Op(c.opcode).U32(c.count);
        if (c.opcode == opcode::FORMAT)
            code.Print(got, 1);
        code.Print(after, 0).End();
        const std::string name = "count" + std::to_string(i);
        AddFunction("Game", name, code);
        const size_t before = Printed().size();
        EXPECT_EQ(Run("Game", name), DONE) << name;
        const Lines printed = Printed();
        // What follows the error (the report of what was left on the stack) is the process end's own.
        ASSERT_GE(printed.size() - before, c.expected.size()) << name;
        for (size_t k = 0; k < c.expected.size(); ++k)
            EXPECT_EQ(printed[before + k].rfind(c.expected[k], 0), 0u)
                << name << ": " << printed[before + k] << " instead of " << c.expected[k];
    }
}
