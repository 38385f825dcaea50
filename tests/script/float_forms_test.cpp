// Runs of values and operators meet FLOATs as often as INTs: FLOAT constants and locals, an INT and a FLOAT
// together, and relations on them run as forms too. Each program runs alike with and without the forms, and
// prints what the instructions give one by one.

#include "forms_alike_fixture.h"

#include <cfloat>

using Lines = std::vector<std::string>;

namespace
{
const uint8_t EQ = opcode::EQ, NE = opcode::NE, GT = opcode::GT, LT = opcode::LT, GE = opcode::GE,
              LE = opcode::LE, SUB = opcode::SUB, MUL = opcode::MUL, DIV = opcode::DIV, MOD = opcode::MOD;
} // namespace

TEST_F(FormsAlikeFixture, FloatRunsGiveWhatTheInstructionsGive)
{
    struct Case
    {
        float x; // the local x
        float c; // the FLOAT constant
        uint8_t op;
        const char* expected; // "x op c", "c op x", "x op 2", "2 op x", then x op c op c on a computed value
    };
    // Relations print 1 or 0; the arithmetic prints its FLOAT.
    const Case cases[] = {
        {1.5f, 0.25f, ADD, "1.750000 1.750000 3.500000 3.500000 2.000000"},
        {1.5f, 0.25f, SUB, "1.250000 -1.250000 -0.500000 0.500000 1.000000"},
        {1.5f, 4.0f, MUL, "6.000000 6.000000 3.000000 3.000000 24.000000"},
        {3.0f, 2.0f, DIV, "1.500000 0.666667 1.500000 0.666667 0.750000"},
        {FLT_MAX, 10.0f, MUL, "inf inf inf inf inf"},
        {2.0f, 2.0f, EQ, "1 1 1 1 0"},
        {2.0f, -0.0f, NE, "1 1 0 0 1"},
        {2.5f, 2.0f, GT, "1 0 1 0 0"},
        {2.5f, 2.0f, LT, "0 1 0 1 1"},
        {-0.0f, 0.0f, GE, "1 1 0 1 1"},
        {-0.0f, 0.0f, LE, "1 1 1 0 0"},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        CodeBuilder code;
        const int format = code.Name("%? %? %? %? %?");
        const int x = code.Name("x");
        code.PushFloat(c.x).Store(x);
        code.Load(x).PushFloat(c.c).Op(c.op);
        code.PushFloat(c.c).Load(x).Op(c.op);
        code.Load(x).Op(opcode::PUSH_INT8).Byte(2).Op(c.op);
        code.Op(opcode::PUSH_INT8).Byte(2).Load(x).Op(c.op);
        code.Load(x).PushFloat(c.c).Op(c.op).PushFloat(c.c).Op(c.op);
        code.Print(format, 5).End();
        const std::string name = "real" + std::to_string(number++);
        const Lines lines = RunAlike(name, code);
        EXPECT_TRUE(Holds(lines, c.expected)) << name << ": " << c.expected;
    }
}

TEST_F(FormsAlikeFixture, FloatBranchesCompareAsTheRelationsDo)
{
    // A loop that steps a FLOAT local by a quarter until it passes 2: its branch is a FLOAT relation, its
    // step a FLOAT sum stored the ordinary way. Then relations on a NaN, which is neither less, greater nor
    // equal, and a branch on a FLOAT, which jz refuses.
    CodeBuilder code;
    const int format = code.Name("%?");
    const int x = code.Name("x");
    const int turns = code.Name("n");
    const int nan = code.Name("nan");
    code.PushFloat(0.0f).Store(x).Op(opcode::PUSH_INT8).Byte(0).Store(turns);
    const size_t top = code.Here();
    code.Load(x).PushFloat(2.0f).Op(LE);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.Load(x).PushFloat(0.25f).Op(ADD).Store(x).Var(turns).Op(opcode::POST_INC).Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.Load(turns).Print(format, 1).Load(x).Print(format, 1);
    code.PushFloat(0.0f).PushFloat(0.0f).Op(DIV).Store(nan);
    for (uint8_t op : {EQ, NE, LT, GE})
    {
        code.Load(nan).Load(nan).Op(op);
        const size_t skip = code.Jump(opcode::JUMP_IF_ZERO);
        code.Op(opcode::PUSH_INT8).Byte(op).Print(format, 1);
        code.Land(skip);
    }
    code.Load(x).PushFloat(1.0f).Op(SUB);
    code.Jump(opcode::JUMP_IF_ZERO);
    code.End();
    const Lines lines = RunAlike("branches", code);
    const Lines expected = {"result 2", "9", "2.250000", "27", "pop stack invalid type (FLOAT)"};
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(Lines(lines.begin(), lines.begin() + 5), expected);
}

TEST_F(FormsAlikeFixture, FloatStoresConvertAsAssignmentsDo)
{
    // Into a FLOAT local: a FLOAT constant, a computed FLOAT, an INT constant and a computed INT (converted);
    // into an INT local a FLOAT is refused. Twice: a local's first use goes the ordinary way, which finds
    // it for the forms of the second turn.
    CodeBuilder code;
    const int format = code.Name("%? %? %? %?");
    const int x = code.Name("x");
    const int y = code.Name("y");
    const int z = code.Name("z");
    const int w = code.Name("w");
    const int n = code.Name("n");
    code.PushFloat(0.0f).Store(x).PushFloat(0.0f).Store(y).PushFloat(0.0f).Store(z).PushFloat(0.0f).Store(w);
    const int turns = code.Name("k");
    code.Op(opcode::PUSH_INT8).Byte(0).Store(n).Op(opcode::PUSH_INT8).Byte(2).Store(turns);
    const size_t top = code.Here();
    code.PushFloat(2.5f).Store(x);
    code.Load(x).PushFloat(2.0f).Op(MUL).Store(y);
    code.Op(opcode::PUSH_INT8).Byte(7).Store(z);
    code.Op(opcode::PUSH_INT8).Byte(7).Op(opcode::PUSH_INT8).Byte(2).Op(MUL).Store(w);
    code.Load(x).Load(y).Load(z).Load(w).Print(format, 4);
    code.Var(turns).Op(opcode::PRE_DEC);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.Load(x).PushFloat(0.5f).Op(ADD).Store(n).End();
    const Lines lines = RunAlike("stores", code);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[1], "2.500000 5.000000 7.000000 14.000000");
    EXPECT_EQ(lines[2], "2.500000 5.000000 7.000000 14.000000");
    EXPECT_EQ(lines[3], "Invalid type (FLOAT) setting variable n.");
}

// Values whose FLOAT form shows a careless copy or conversion, stored into FLOAT locals by a constant and
// from the top, then by the VAR on top with F12 held (the poll splits the runs into single instructions):
// -0.0 keeps its sign, a NaN stays one, an infinity stays, and INTs convert as the assignment rounds them.
TEST_F(FormsAlikeFixture, FloatStoresKeepSignsNaNsAndRoundingAsAssignmentsDo)
{
    const char* const expected = "-0.000000 16777216.000000 -2147483648.000000 -0.000000 inf 16777216.000000";
    for (const bool polled : {false, true})
    {
        host_.f12_down = polled;
        CodeBuilder code;
        const int format = code.Name("%? %? %? %? %? %? %?");
        const int zero = code.Name("zero");
        const int minus = code.Name("minus");
        const int huge = code.Name("huge");
        const int big = code.Name("big");
        const int turns = code.Name("k");
        std::vector<int> x;
        for (int k = 0; k < 7; ++k)
            x.push_back(code.Name("x" + std::to_string(k)));
        for (int local : x)
            code.PushFloat(1.0f).Store(local);
        code.PushFloat(0.0f).Store(zero).PushFloat(-1.0f).Store(minus).PushFloat(FLT_MAX).Store(huge);
        code.PushInt(16777216).Store(big).Op(opcode::PUSH_INT8).Byte(2).Store(turns);
        const size_t top = code.Here();
        code.PushFloat(-0.0f).Store(x[0]);
        code.PushInt(16777217).Store(x[1]);
        code.PushInt(INT32_MIN).Store(x[2]);
        code.Load(zero).Load(minus).Op(MUL).Store(x[3]);
        code.Load(huge).Load(huge).Op(ADD).Store(x[4]);
        code.Load(big).Op(opcode::PUSH_INT8).Byte(1).Op(ADD).Store(x[5]);
        code.Load(x[4]).Load(x[4]).Op(SUB).Store(x[6]);
        code.Load(x[0]).Load(x[1]).Load(x[2]).Load(x[3]).Load(x[4]).Load(x[5]).Load(x[6]).Print(format, 7);
        code.Var(turns).Op(opcode::PRE_DEC);
        const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
        code.JumpBack(opcode::JUMP, top);
        code.Land(exit);
        code.End();
        const std::string name = polled ? "stores_polled" : "stores";
        const Lines lines = RunAlike(name, code);
        int printed = 0;
        for (const std::string& line : lines)
            if (line.rfind(expected, 0) == 0 && line.find("nan") != std::string::npos)
                ++printed;
        EXPECT_EQ(printed, 2) << name;
        EXPECT_EQ(Holds(lines, "stopped at"), polled) << name;
    }
}

TEST_F(FormsAlikeFixture, FloatErrorsAreReportedAtTheirOwnInstruction)
{
    struct Failure
    {
        float left;
        bool int_left;
        float right;
        bool int_right;
        uint8_t op;
        const char* message;
    };
    // An INT divided by a FLOAT 0 and a FLOAT by an INT 0 are refused; a FLOAT by a FLOAT 0 is infinite;
    // the integer operators take no FLOAT.
    const Failure failures[] = {
        {6.0f, true, 0.0f, false, DIV, "DIVISION ERROR encountered at addr"},
        {6.0f, false, 0.0f, true, DIV, "DIVISION ERROR encountered at addr"},
        {6.0f, false, 0.0f, false, DIV, "inf"},
        {6.5f, false, 2.0f, false, MOD, "encountered at addr"},
    };
    int number = 0;
    for (const Failure& f : failures)
    {
        CodeBuilder code;
        const int format = code.Name("%?");
        const int y = code.Name("y");
        if (f.int_right)
            code.PushInt(static_cast<int32_t>(f.right)).Store(y);
        else
            code.PushFloat(f.right).Store(y);
        if (f.int_left)
            code.PushInt(static_cast<int32_t>(f.left));
        else
            code.PushFloat(f.left);
        code.Load(y).Op(f.op).Print(format, 1).End();
        const std::string name = "failure" + std::to_string(number++);
        const Lines lines = RunAlike(name, code);
        EXPECT_TRUE(Holds(lines, f.message)) << name;
    }
}

TEST_F(FormsAlikeFixture, FloatRunsAcrossTheF12PollStopAtTheSameInstructions)
{
    // A turn of 13 instructions, with F12 held: the poll falls at every place of the turn's runs in turn.
    host_.f12_down = true;
    CodeBuilder code;
    const int format = code.Name("%? %?");
    const int x = code.Name("x");
    const int i = code.Name("i");
    code.PushFloat(1.0f).Store(x).Op(opcode::PUSH_INT8).Byte(0).Store(i);
    const size_t top = code.Here();
    code.Load(i).Op(opcode::PUSH_INT8).Byte(40).Op(LT);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.Load(x)
        .PushFloat(1.5f)
        .Op(MUL)
        .PushFloat(0.5f)
        .Op(SUB)
        .Store(x)
        .Var(i)
        .Op(opcode::POST_INC)
        .Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.Load(i).Load(x).Print(format, 2).End();
    const Lines lines = RunAlike("polled", code);
    EXPECT_TRUE(Holds(lines, "stopped at"));
    EXPECT_TRUE(Holds(lines, "40 "));
}
