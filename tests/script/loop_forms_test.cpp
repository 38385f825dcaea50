// The idioms loops are made of run as one site each: a statement that combines a computed value into a
// local, and the step of a loop's counter at its end with the test at its head. Each program runs alike on
// the machines with and without the forms (values, errors and their addresses, F12 stops, memory), and
// prints what the instructions give one by one, whether the idiom's conditions hold or not.

#include "forms_alike_fixture.h"

#include <functional>

using Lines = std::vector<std::string>;

namespace
{
const uint8_t GT = opcode::GT, LT = opcode::LT, LE = opcode::LE, SUB = opcode::SUB, MUL = opcode::MUL,
              DIV = opcode::DIV, MOD = opcode::MOD;
const uint8_t PRE_INC = opcode::PRE_INC, PRE_DEC = opcode::PRE_DEC, POST_INC = opcode::POST_INC,
              POST_DEC = opcode::POST_DEC;
const uint8_t JZ = opcode::JUMP_IF_ZERO, JMP = opcode::JUMP, ASSIGN = opcode::ASSIGN,
              SUB_ASSIGN = opcode::SUB_ASSIGN, DIV_ASSIGN = opcode::DIV_ASSIGN,
              MOD_ASSIGN = opcode::MOD_ASSIGN;

// The names every program of these tests may use.
struct Names
{
    int format, i, sum, x, y, f, t, n;
    explicit Names(CodeBuilder& code)
        : format(code.Name("%?")), i(code.Name("i")), sum(code.Name("sum")), x(code.Name("x")),
          y(code.Name("y")), f(code.Name("f")), t(code.Name("t")), n(code.Name("Game.n"))
    {
    }
};

// A loop of the usual shape around body: i from 0 while i < turns, stepped by step and popped at the end.
// The head compares i with the constant, or (constant_first) the constant with i by the mirrored relation.
void Loop(CodeBuilder& code, const Names& names, int turns, const std::function<void()>& body,
          uint8_t step = POST_INC, bool constant_first = false)
{
    code.PushInt(0).Store(names.i);
    const size_t top = code.Here();
    if (constant_first)
        code.PushInt(turns).Load(names.i).Op(GT);
    else
        code.Load(names.i).PushInt(turns).Op(LT);
    const size_t exit = code.Jump(JZ);
    body();
    code.Var(names.i).Op(step).Op(POP).JumpBack(JMP, top);
    code.Land(exit);
}

// sum op= a b op [c op]: the statement as the compiler writes it.
void Statement(CodeBuilder& code, int target, uint8_t assign_op, const std::function<void()>& expression)
{
    expression();
    code.Var(target);
    if (assign_op == ASSIGN)
        code.Op(ASSIGN);
    else
        code.Op(assign_op).Op(POP);
}

struct Program
{
    const char* name;
    std::function<void(CodeBuilder&, const Names&)> build;
    Lines expected; // the lines after the result line, in order (the first ones the run writes)
};

void PrintLocals(CodeBuilder& code, const Names& names, std::initializer_list<int> locals)
{
    for (int local : locals)
        code.Load(local).Print(names.format, 1);
}
} // namespace

TEST_F(FormsAlikeFixture, LoopIdiomsGiveWhatTheirInstructionsGive)
{
    const Program programs[] = {
        // The statement and the loop's end in every shape the forms take: constants and locals on either side
        // of the first operator, steps of both kinds, stores and compound assignments.
        {"shapes",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(0).Store(n.sum).PushInt(0).Store(n.x).PushInt(100).Store(n.y);
             Loop(code, n, 20,
                  [&]
                  {
                      Statement(code, n.sum, ADD_ASSIGN,
                                [&] { code.Load(n.i).PushInt(3).Op(MUL).PushInt(7).Op(ADD).PushInt(11).Op(MOD); });
                      Statement(code, n.x, ASSIGN, [&] { code.Load(n.y).Load(n.i).Op(SUB); });
                      Statement(code, n.y, SUB_ASSIGN, [&] { code.PushInt(2).Load(n.x).Op(MOD); });
                  });
             PrintLocals(code, n, {n.sum, n.x, n.y, n.i});
             Loop(code, n, 7, [&] { Statement(code, n.sum, ASSIGN, [&] { code.PushInt(5).PushInt(3).Op(SUB); }); },
                  PRE_INC, true);
             PrintLocals(code, n, {n.sum, n.i});
             code.End();
         },
         {"105", "43", "60", "20", "2", "7"}},
        // A counter stepped down: the loop ends at once when the head's test fails at its first turn.
        {"down",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(0).Store(n.sum);
             code.PushInt(5).Store(n.i);
             const size_t top = code.Here();
             code.PushInt(0).Load(n.i).Op(LT);
             const size_t exit = code.Jump(JZ);
             Statement(code, n.sum, ADD_ASSIGN, [&] { code.Load(n.i).Load(n.i).Op(MUL); });
             code.Var(n.i).Op(POST_DEC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             Loop(code, n, 0, [&] { Statement(code, n.sum, ASSIGN, [&] { code.PushInt(1).PushInt(1).Op(ADD); }); },
                  PRE_DEC);
             PrintLocals(code, n, {n.sum, n.i});
             code.End();
         },
         {"55", "0"}},
        // Locals of another type, or not made yet: the statement and the loop's end run the ordinary way,
        // which converts into a FLOAT target and makes x at its first store. A FLOAT bound fails the loop's
        // test after the step: the step is then not done twice.
        {"types",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushFloat(0.5f).Store(n.f);
             Loop(code, n, 3,
                  [&]
                  {
                      Statement(code, n.f, ADD_ASSIGN, [&] { code.Load(n.i).PushInt(2).Op(MUL); });
                      Statement(code, n.x, ASSIGN, [&] { code.Load(n.i).PushInt(1).Op(ADD); });
                      Statement(code, n.f, ADD_ASSIGN, [&] { code.Load(n.f).PushInt(0).Op(MUL); });
                  });
             code.PushInt(0).Store(n.i);
             const size_t again = code.Here();
             code.Load(n.i).Load(n.f).Op(LT);
             const size_t done = code.Jump(JZ);
             code.Var(n.i).Op(PRE_INC).Op(POP).JumpBack(JMP, again);
             code.Land(done);
             PrintLocals(code, n, {n.f, n.x, n.i});
             code.End();
         },
         {"6.500000", "3", "7"}},
        // An entity variable read in the statement and as the loop's bound.
        {"entity",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(0).Store(n.sum).PushInt(0).Store(n.i);
             const size_t top = code.Here();
             code.Load(n.i).Load(n.n).Op(LT);
             const size_t exit = code.Jump(JZ);
             Statement(code, n.sum, ADD_ASSIGN, [&] { code.Load(n.n).Load(n.i).Op(ADD); });
             code.Var(n.i).Op(PRE_INC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             PrintLocals(code, n, {n.sum});
             code.End();
         },
         {"35"}},
        // A value loaded and combined into a local: an entity variable's INT, a local's, then one that a
        // compound assignment takes only after the load (a FLOAT into a FLOAT local, the ordinary way).
        {"loads",
         [](CodeBuilder& code, const Names& n)
         {
             const int real = code.Name("Game.r");
             code.PushInt(10).Store(n.sum).PushInt(3).Store(n.x).PushFloat(0.5f).Store(n.f);
             Loop(code, n, 3,
                  [&]
                  {
                      code.Load(n.n).Var(n.sum).Op(ADD_ASSIGN).Op(POP);
                      code.Load(n.x).Var(n.sum).Op(SUB_ASSIGN).Op(POP);
                      code.Load(real).Var(n.f).Op(ADD_ASSIGN).Op(POP);
                  });
             PrintLocals(code, n, {n.sum, n.f});
             code.End();
         },
         {"16", "8.000000"}},
    };
    for (const Program& program : programs)
    {
        host_.SetInt("Game.n", 5);
        host_.SetFloat("Game.r", 2.5f);
        CodeBuilder code;
        const Names names(code);
        program.build(code, names);
        const Lines lines = RunAlike(program.name, code);
        ASSERT_GE(lines.size(), program.expected.size() + 1) << program.name;
        EXPECT_EQ(Lines(lines.begin() + 1, lines.begin() + 1 + program.expected.size()), program.expected)
            << program.name;
    }
}

TEST_F(FormsAlikeFixture, LoopIdiomFailuresAreReportedAtTheirOwnInstruction)
{
    struct Failure
    {
        const char* name;
        std::function<size_t(CodeBuilder&, const Names&)> build; // gives the failing instruction's place
        const char* message;
        const char* error;
    };
    const Failure failures[] = {
        {"divide",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(4).Store(n.x).PushInt(0).Store(n.sum);
             code.Load(n.x).PushInt(0);
             const size_t at = code.Here();
             code.Op(DIV).Var(n.sum).Op(ADD_ASSIGN).Op(POP);
             return at;
         },
         "division by zero.", "DIVISION ERROR"},
        {"assign",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(4).Store(n.x).PushInt(9).Store(n.sum);
             code.Load(n.x).Load(n.x).Op(SUB).Var(n.sum);
             const size_t at = code.Here();
             code.Op(MOD_ASSIGN).Op(POP);
             return at;
         },
         "division by zero in assignment sum.", "DIVISION ERROR"},
        {"text",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushString(n.t).Store(n.t).PushInt(1).Store(n.x);
             code.Load(n.x).PushInt(2).Op(ADD).Var(n.t);
             const size_t at = code.Here();
             code.Op(ADD_ASSIGN).Op(POP);
             return at;
         },
         "Invalid add assignment type of t (STRING instead INT)", "VARIABLE ERROR"},
        // 99 entries on the stack: the statement's second value, and the loop head's, find no room.
        {"statement overflow",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(1).Store(n.x).PushInt(0).Store(n.sum);
             for (int k = 0; k < 99; ++k)
                 code.PushInt(k);
             code.Load(n.x);
             const size_t at = code.Here();
             code.Load(n.x).Op(ADD).Var(n.sum).Op(ADD_ASSIGN).Op(POP);
             return at;
         },
         "stack overflow", "STACK OVERFLOW"},
        {"loop overflow",
         [](CodeBuilder& code, const Names& n)
         {
             for (int k = 0; k < 98; ++k)
                 code.PushInt(k);
             code.PushInt(0).Store(n.i);
             const size_t top = code.Here();
             code.Load(n.i).PushInt(3).Op(LT);
             const size_t exit = code.Jump(JZ);
             // One entry more after the first turn's test: the second turn's bound finds no room.
             code.PushInt(7);
             code.Var(n.i).Op(POST_INC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             return top + 3;
         },
         "stack overflow", "STACK OVERFLOW"},
        // A FLOAT counter: the step refuses it.
        {"real counter",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushFloat(0.0f).Store(n.y);
             const size_t top = code.Here();
             code.Load(n.y).PushFloat(1.0f).Op(LE);
             const size_t exit = code.Jump(JZ);
             code.Var(n.y);
             const size_t at = code.Here();
             code.Op(POST_INC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             return at;
         },
         "expected int in y++", "VARIABLE ERROR"},
        // An entity variable loaded for a compound assignment that cannot take it: the load is done, the
        // assignment fails; one whose read fails fails at the load, once.
        {"loaded text",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(1).Store(n.sum).Load(code.Name("Game.t")).Var(n.sum);
             const size_t at = code.Here();
             code.Op(ADD_ASSIGN).Op(POP);
             return at;
         },
         "Invalid add assignment type of sum (INT instead STRING)", "VARIABLE ERROR"},
        {"loaded zero",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(1).Store(n.sum).Load(code.Name("Game.z")).Var(n.sum);
             const size_t at = code.Here();
             code.Op(DIV_ASSIGN).Op(POP);
             return at;
         },
         "division by zero in assignment sum.", "DIVISION ERROR"},
        {"loaded nothing",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(1).Store(n.sum);
             const size_t at = code.Here();
             code.Load(code.Name("Game.none")).Var(n.sum).Op(ADD_ASSIGN).Op(POP);
             return at;
         },
         "Variable Game.none used before definition", "VARIABLE ERROR"},
        {"bound",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(0).Store(n.i);
             const size_t top = code.Here();
             code.Load(n.i);
             const size_t at = code.Here();
             code.Load(n.x).Op(LT);
             const size_t exit = code.Jump(JZ);
             code.Var(n.i).Op(POST_INC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             return at;
         },
         "Variable x used before definition", "VARIABLE ERROR"},
    };
    host_.SetString("Game.t", "text");
    host_.SetInt("Game.z", 0);
    for (const Failure& failure : failures)
    {
        CodeBuilder code;
        const Names names(code);
        const size_t failing = failure.build(code, names);
        code.End();
        const Lines lines = RunAlike(failure.name, code);
        char address[8];
        std::snprintf(address, sizeof(address), "%04x", static_cast<unsigned>(code.CodeStart() + failing));
        EXPECT_TRUE(Holds(lines, failure.message)) << failure.name;
        EXPECT_TRUE(Holds(lines, std::string(failure.error) + " encountered at addr " + address))
            << failure.name << " at " << address;
    }
}

TEST_F(FormsAlikeFixture, LoopIdiomsAcrossTheF12PollStopAtTheSameInstructions)
{
    // 16 instructions a turn: the poll falls at every place of the two sites in turn.
    CodeBuilder code;
    const Names n(code);
    code.PushInt(0).Store(n.sum);
    Loop(code, n, 60,
         [&] { Statement(code, n.sum, ADD_ASSIGN, [&] { code.Load(n.i).PushInt(3).Op(MUL).PushInt(1).Op(ADD); }); });
    PrintLocals(code, n, {n.sum});
    code.End();
    host_.f12_down = true;
    const Lines lines = RunAlike("polled", code);
    EXPECT_TRUE(Holds(lines, "stopped at")) << "F12 stopped nothing";
    EXPECT_TRUE(Holds(lines, "5370"));
}

TEST_F(FormsAlikeFixture, BytesAtAJumpsTargetRewrittenAfterTheJumpWasDecodedRunInTheirNewForm)
{
    // A loop's end is decoded with its head, and a jump with the run at its target, far from them: rewriting
    // a constant there must be seen by the site that stands for both.
    struct Case
    {
        const char* name;
        std::function<size_t(CodeBuilder&, const Names&)> build; // gives the constant's place
        const char* before;
        const char* after; // with the constant 6
    };
    const Case cases[] = {
        {"bound",
         [](CodeBuilder& code, const Names& n)
         {
             code.PushInt(0).Store(n.sum);
             code.PushInt(0).Store(n.i);
             const size_t top = code.Here();
             code.Load(n.i);
             const size_t bound = code.Here() + 1;
             code.PushInt(4).Op(LT);
             const size_t exit = code.Jump(JZ);
             Statement(code, n.sum, ADD_ASSIGN, [&] { code.Load(n.i).PushInt(1).Op(ADD); });
             code.Var(n.i).Op(POST_INC).Op(POP).JumpBack(JMP, top);
             code.Land(exit);
             return bound;
         },
         "10", "21"},
        {"jump",
         [](CodeBuilder& code, const Names& n)
         {
             // The print has no form, so the jump after it is a site of its own.
             code.PushInt(1).Store(n.sum).Load(n.sum).Print(n.format, 1);
             const size_t over = code.Jump(JMP);
             code.PushInt(99).Store(n.sum);
             code.Land(over);
             code.Load(n.sum);
             const size_t constant = code.Here() + 1;
             code.PushInt(4).Op(ADD).Var(n.sum).Op(ASSIGN);
             return constant;
         },
         "5", "7"},
    };
    for (const Case& c : cases)
    {
        CodeBuilder code;
        const Names n(code);
        const size_t constant = c.build(code, n);
        PrintLocals(code, n, {n.sum});
        code.End();
        const Lines first = RunAlike(c.name, code);
        uint32_t value = 0;
        host_.ResolveCodeName((std::string("Game.") + c.name).c_str(), &value);
        EXPECT_TRUE(Holds(first, c.before)) << c.name;
        const int32_t six = 6;
        std::memcpy(&host_.Bytes(host_.FindEntity("Game"), value)[code.CodeStart() + constant], &six, 4);
        // A few runs, so that the F12 poll, which counts on from run to run, does not split the site in all
        // of them; every machine runs each, so that their pools keep the same history.
        for (int run = 0; run < 3; ++run)
        {
            const Lines second = RunMeasured(*machine_, c.name);
            EXPECT_EQ(second, RunMeasured(plain_, c.name)) << c.name;
            EXPECT_EQ(second, RunMeasured(taken_, c.name)) << c.name;
            EXPECT_EQ(second, RunMeasured(spawning_, c.name)) << c.name;
            EXPECT_TRUE(Holds(second, c.after)) << c.name << " run " << run;
        }
    }
}
