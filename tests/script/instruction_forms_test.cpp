// Loops run their common instructions (integer locals and constants, their operators, branches, stores and
// steps) from forms decoded once per instruction site. These tests hold the forms to what the instructions
// do one by one: the values, the errors and their addresses, the F12 poll, jumps into the middle of a run,
// and bytes that change after they were decoded.

#include "script_fixture.h"

#include <climits>
#include <cstring>
#include <random>

using Lines = std::vector<std::string>;

namespace
{
struct OperatorCase
{
    uint8_t op;
    int32_t x;
    int32_t y;
    int32_t expected;
    uint8_t assign_op; // the compound assignment of the same operator, opcode::NONE for none
};

const OperatorCase OPERATOR_CASES[] = {
    {opcode::EQ, 3, 3, 1, opcode::NONE},
    {opcode::NE, 3, 3, 0, opcode::NONE},
    {opcode::GT, 4, 3, 1, opcode::NONE},
    {opcode::LT, -1, 3, 1, opcode::NONE},
    {opcode::GE, 3, 3, 1, opcode::NONE},
    {opcode::LE, 4, 3, 0, opcode::NONE},
    {opcode::ADD, INT_MAX, 1, INT_MIN, opcode::ADD_ASSIGN},
    {opcode::SUB, INT_MIN, 1, INT_MAX, opcode::SUB_ASSIGN},
    {opcode::MUL, 65536, 65536, 0, opcode::MUL_ASSIGN},
    {opcode::DIV, -7, 2, -3, opcode::DIV_ASSIGN},
    {opcode::DIV, INT_MIN, -1, INT_MIN, opcode::DIV_ASSIGN},
    {opcode::MOD, -7, 2, -1, opcode::MOD_ASSIGN},
    {opcode::MOD, INT_MIN, -1, 0, opcode::MOD_ASSIGN},
    {opcode::AND, 12, 10, 8, opcode::AND_ASSIGN},
    {opcode::OR, 12, 10, 14, opcode::OR_ASSIGN},
    {opcode::XOR, 12, 10, 6, opcode::XOR_ASSIGN},
    {opcode::SHL, 1, 33, 2, opcode::SHL_ASSIGN},
    {opcode::SHR, -8, 1, -4, opcode::SHR_ASSIGN},
    {opcode::LAND, 2, 0, 0, opcode::NONE},
    {opcode::LOR, 0, 3, 1, opcode::NONE},
};
} // namespace

TEST_F(ScriptFixture, OperatorRunsGiveWhatTheInstructionsGive)
{
    Lines expected;
    int number = 0;
    for (const OperatorCase& c : OPERATOR_CASES)
    {
        CodeBuilder code;
        const int f = code.Name("%d");
        const int a = code.Name("a");
        const int b = code.Name("b");
        code.PushInt(c.x).Store(a).PushInt(c.y).Store(b);
        // Two locals; two constants; a computed value on top with a constant; a branch on the result.
        code.Load(a).Load(b).Op(c.op).Print(f, 1);
        code.PushInt(c.x).PushInt(c.y).Op(c.op).Print(f, 1);
        code.Load(a).PushInt(0).Op(opcode::ADD).PushInt(c.y).Op(c.op).Print(f, 1);
        code.Load(a).Load(b).Op(c.op);
        const size_t zero = code.Jump(opcode::JUMP_IF_ZERO);
        code.PushInt(1).Print(f, 1);
        const size_t joined = code.Jump(opcode::JUMP);
        code.Land(zero);
        code.PushInt(0).Print(f, 1);
        code.Land(joined);
        const std::string value = std::to_string(c.expected);
        expected.insert(expected.end(), {value, value, value, c.expected != 0 ? "1" : "0"});
        if (c.assign_op != opcode::NONE)
        {
            // The value on top combined into a local, then the same with a constant.
            code.Load(b).Var(a).Op(c.assign_op).Op(opcode::POP).Load(a).Print(f, 1);
            code.PushInt(c.x)
                .Store(a)
                .PushInt(c.y)
                .Var(a)
                .Op(c.assign_op)
                .Op(opcode::POP)
                .Load(a)
                .Print(f, 1);
            expected.insert(expected.end(), {value, value});
        }
        code.End();
        const std::string name = "op" + std::to_string(number++);
        AddFunction("Game", name, code);
        EXPECT_EQ(Run("Game", name), DONE) << name;
    }
    EXPECT_EQ(Printed(), expected);
}

TEST_F(ScriptFixture, RunsOnValuesOfOtherTypesTakeTheOrdinaryPath)
{
    CodeBuilder code;
    const int f = code.Name("%?");
    const int x = code.Name("x");
    const int s = code.Name("s");
    const int t = code.Name("t");
    const int yes = code.Name("yes");
    code.PushFloat(1.5f).Store(x).PushString(s).Store(s).PushString(t).Store(t);
    code.Load(x).PushInt(2).Op(opcode::MUL).Print(f, 1);
    code.PushInt(1).Var(x).Op(opcode::ADD_ASSIGN).Op(opcode::POP).Load(x).Print(f, 1);
    code.Load(s).Load(t).Op(opcode::LT);
    const size_t skip = code.Jump(opcode::JUMP_IF_ZERO);
    code.PushString(yes).Print(f, 1);
    code.Land(skip);
    code.End();
    AddFunction("Game", "typed", code);
    EXPECT_EQ(Run("Game", "typed"), DONE);
    EXPECT_EQ(Printed(), (Lines{"3.000000", "2.500000", "yes"}));
}

TEST_F(ScriptFixture, StepsPushTheValueTheirFormNames)
{
    CodeBuilder code;
    const int f = code.Name("%d %d %d %d %d");
    const int i = code.Name("i");
    code.PushInt(5).Store(i);
    code.Var(i)
        .Op(opcode::PRE_INC)
        .Var(i)
        .Op(opcode::PRE_DEC)
        .Var(i)
        .Op(opcode::POST_INC)
        .Var(i)
        .Op(opcode::POST_DEC);
    code.Var(i).Op(opcode::POST_INC).Op(opcode::POP).Load(i).Print(f, 5).End();
    AddFunction("Game", "steps", code);
    EXPECT_EQ(Run("Game", "steps"), DONE);
    EXPECT_EQ(Printed(), Lines{"6 5 5 6 6"});
}

TEST_F(ScriptFixture, FailuresInsideARunAreReportedAtTheirOwnInstruction)
{
    struct Failure
    {
        const char* name;
        const char* message;
        const char* error;
    };
    const Failure failures[] = {{"divide", "division by zero.", "DIVISION ERROR"},
                                {"chained", "division by zero.", "DIVISION ERROR"},
                                {"assign", "division by zero in assignment a.", "DIVISION ERROR"},
                                {"overflow", "stack overflow", "STACK OVERFLOW"}};
    for (const Failure& failure : failures)
    {
        CodeBuilder code;
        const int a = code.Name("a");
        const int b = code.Name("b");
        code.PushInt(5).Store(a).PushInt(6).Store(b);
        size_t failing = 0;
        if (std::string(failure.name) == "divide")
        {
            code.Load(a).PushInt(0);
            failing = code.Here();
            code.Op(opcode::DIV);
        }
        else if (std::string(failure.name) == "chained")
        {
            code.Load(a).Load(b).Op(opcode::ADD).PushInt(2).Op(opcode::MUL).PushInt(0);
            failing = code.Here();
            code.Op(opcode::MOD);
        }
        else if (std::string(failure.name) == "assign")
        {
            code.PushInt(0).Var(a);
            failing = code.Here();
            code.Op(opcode::MOD_ASSIGN).Op(opcode::POP);
        }
        else
        {
            for (int k = 0; k < 99; ++k)
                code.PushInt(k);
            code.Load(a);
            failing = code.Here();
            code.Load(b).Op(opcode::ADD);
        }
        code.End();
        AddFunction("Game", failure.name, code);
        EXPECT_EQ(Run("Game", failure.name), DONE);
        char address[8];
        std::snprintf(address, sizeof(address), "%04x", static_cast<unsigned>(code.CodeStart() + failing));
        const std::string line = std::string(failure.error) + " encountered at addr " + address +
                                 " in object 'Game." + failure.name + "'";
        EXPECT_TRUE(Logged(failure.message)) << failure.name;
        EXPECT_TRUE(Logged(line)) << line;
    }
}

TEST_F(ScriptFixture, F12IsPolledBeforeTheHundredthInstructionOfARun)
{
    // 1 header skip + 3 to set i, then 8 instructions a turn: the 100th instruction is the jump back at the
    // end of the 12th turn, and the poll before it stops the process there.
    CodeBuilder code;
    const int i = code.Name("i");
    code.PushInt(0).Store(i);
    const size_t top = code.Here();
    code.Load(i).PushInt(1000);
    const size_t relation = code.Here();
    code.Op(opcode::LT);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.Var(i).Op(opcode::POST_INC).Op(opcode::POP);
    const size_t back = code.Here();
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.End();
    AddFunction("Game", "spin", code);
    host_.f12_down = true;
    int16_t index = -1;
    EXPECT_EQ(Run("Game", "spin", &index), PS_CTXSW);
    ASSERT_NE(machine_->GetProcess(index), nullptr);
    EXPECT_EQ(machine_->GetProcess(index)->ip, code.CodeStart() + back);
    // The poll counts on: the jump, 12 turns and 2 instructions of the 13th run before the next one, which
    // stops the process before its relation.
    machine_->SetInterpreterStopped(false);
    EXPECT_EQ(machine_->ExecuteProcess(index), PS_CTXSW);
    EXPECT_EQ(machine_->GetProcess(index)->ip, code.CodeStart() + relation);
}

TEST_F(ScriptFixture, F12CountsTheJumpAfterABranchOnlyWhenItRuns)
{
    // A branch with a jump right after it, in a loop: either the branch jumps over that jump at every turn
    // (which then never runs), or it falls through to it and the jump leads into the loop's body. The poll
    // comes after the same instructions as one by one. The condition is either a relation of a local and a
    // constant branched on at once, or a value that instructions without a form (two "not"s) hand to the
    // branch alone.
    struct Case
    {
        int nots;
        bool falls_through;
    };
    for (const Case c : {Case{0, false}, Case{2, false}, Case{0, true}, Case{2, true}})
    {
        CodeBuilder code;
        const int i = code.Name("i");
        code.PushInt(0).Store(i);
        const size_t top = code.Here();
        std::vector<size_t> turn;
        turn.insert(turn.end(), {code.Here(), code.Here() + 3, code.Here() + 8});
        // i >= 1000 is 0 while the loop goes on, i < 1000 is 1.
        code.Load(i).PushInt(1000).Op(c.falls_through ? opcode::LT : opcode::GE);
        for (int k = 0; k < c.nots; ++k)
        {
            turn.push_back(code.Here());
            code.Op(opcode::LNOT);
        }
        turn.push_back(code.Here());
        const size_t branch = code.Jump(opcode::JUMP_IF_ZERO);
        if (c.falls_through)
            turn.push_back(code.Here());
        const size_t jump = code.Jump(opcode::JUMP);
        // Skipping, the branch leads to the body and the jump to the end; falling through, the other way
        // round.
        const size_t to_end = c.falls_through ? branch : jump;
        const size_t to_body = c.falls_through ? jump : branch;
        if (c.falls_through)
        {
            code.Land(to_end);
            code.End();
        }
        code.Land(to_body);
        turn.insert(turn.end(), {code.Here(), code.Here() + 3, code.Here() + 4, code.Here() + 5});
        code.Var(i).Op(opcode::POST_INC).Op(opcode::POP).JumpBack(opcode::JUMP, top);
        if (!c.falls_through)
            code.Land(to_end);
        code.End();
        const std::string name = std::string(c.falls_through ? "falls" : "skips") + std::to_string(c.nots);
        AddFunction("Game", name, code);
        host_.f12_down = true;
        int16_t index = -1;
        EXPECT_EQ(Run("Game", name, &index), PS_CTXSW) << name;
        ASSERT_NE(machine_->GetProcess(index), nullptr);
        // The header skip and 3 instructions to set i, then whole turns: the process stops before its 100th.
        const size_t in_turn = (100 - 1 - 4) % turn.size();
        EXPECT_EQ(machine_->GetProcess(index)->ip, code.CodeStart() + turn[in_turn]) << name;
        // The poll that stopped it started the count again, so the next case counts from 0 as well.
        machine_->SetInterpreterStopped(false);
    }
}

TEST_F(ScriptFixture, AJumpIntoTheMiddleOfARunStartsThere)
{
    CodeBuilder code;
    const int f = code.Name("%d");
    const int a = code.Name("a");
    const int k = code.Name("k");
    code.PushInt(5).Store(a).PushInt(0).Store(k);
    code.Load(a);
    const size_t middle = code.Here();
    code.PushInt(1).Op(opcode::ADD).Print(f, 1);
    code.Var(k).Op(opcode::PRE_INC).PushInt(2).Op(opcode::LT);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.PushInt(100).JumpBack(opcode::JUMP, middle);
    code.Land(exit);
    code.End();
    AddFunction("Game", "middle", code);
    EXPECT_EQ(Run("Game", "middle"), DONE);
    EXPECT_EQ(Printed(), (Lines{"6", "101"}));
}

TEST_F(ScriptFixture, ChangedBytesAreDecodedAgain)
{
    CodeBuilder code;
    const int f = code.Name("%d");
    const int a = code.Name("a");
    code.PushInt(6).Store(a);
    const size_t constant = code.Here() + 3 + 1;
    code.Load(a).PushInt(7);
    const size_t op = code.Here();
    code.Op(opcode::MUL).Print(f, 1).End();
    const uint32_t value = AddFunction("Game", "product", code);
    const EntityHandle game = host_.FindEntity("Game");
    EXPECT_EQ(Run("Game", "product"), DONE);
    // The operator, then the constant, rewritten in place; then the whole object replaced by another of the
    // same length at the same address.
    host_.Bytes(game, value)[code.CodeStart() + op] = 32;
    EXPECT_EQ(Run("Game", "product"), DONE);
    const int32_t ten = 10;
    std::memcpy(&host_.Bytes(game, value)[code.CodeStart() + constant], &ten, 4);
    EXPECT_EQ(Run("Game", "product"), DONE);
    CodeBuilder other;
    other.Name("%d");
    other.Name("a");
    other.PushInt(6).Store(a).Load(a).PushInt(9).Op(opcode::SUB).Print(f, 1).End();
    const std::vector<uint8_t> bytes = other.Build();
    ASSERT_EQ(bytes.size(), host_.Bytes(game, value).size());
    std::memcpy(host_.Bytes(game, value).data(), bytes.data(), bytes.size());
    EXPECT_EQ(Run("Game", "product"), DONE);
    EXPECT_EQ(Printed(), (Lines{"42", "13", "16", "-3"}));
}

TEST_F(ScriptFixture, RunsAcrossTheF12PollGiveTheSameValues)
{
    // A turn is 34 instructions: from turn to turn the poll falls at another place of its runs, so the
    // instructions before each poll run one at a time in every position.
    const int turns = 1000;
    CodeBuilder code;
    const int f = code.Name("%d %d %d %d");
    const int i = code.Name("i");
    const int sum = code.Name("sum");
    const int x = code.Name("x");
    const int k = code.Name("k");
    const int m = code.Name("m");
    for (const int name : {i, sum, x, k, m})
        code.PushInt(0).Store(name);
    const size_t top = code.Here();
    code.Load(i).PushInt(turns).Op(opcode::LT);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.Load(i)
        .PushInt(3)
        .Op(opcode::MUL)
        .PushInt(7)
        .Op(opcode::ADD)
        .PushInt(11)
        .Op(opcode::MOD)
        .Var(sum)
        .Op(opcode::ADD_ASSIGN)
        .Op(opcode::POP);
    code.Load(i).Var(x).Op(opcode::ASSIGN);
    code.Var(k)
        .Op(opcode::PRE_INC)
        .Op(opcode::POP)
        .Var(k)
        .Op(opcode::POST_DEC)
        .Op(opcode::POP)
        .Var(k)
        .Op(opcode::POST_INC)
        .Op(opcode::POP);
    code.Load(i).Var(m).Op(opcode::XOR_ASSIGN).Op(opcode::POP);
    code.Var(i).Op(opcode::POST_INC).Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.Load(sum).Load(x).Load(k).Load(m).Print(f, 4).End();
    AddFunction("Game", "polled", code);
    EXPECT_EQ(Run("Game", "polled"), DONE);
    int32_t expected_sum = 0;
    int32_t expected_xor = 0;
    for (int32_t n = 0; n < turns; ++n)
    {
        expected_sum += (n * 3 + 7) % 11;
        expected_xor ^= n;
    }
    EXPECT_EQ(Printed(), Lines{std::to_string(expected_sum) + " " + std::to_string(turns - 1) + " " +
                               std::to_string(turns) + " " + std::to_string(expected_xor)});
}

namespace
{
// A random program of the instructions the forms stand for and of their neighbours: constants of every
// width, floats, locals by 16- and 8-bit names, the operators, compound assignments, steps, stores, pops,
// dups, the unary operators, prints and forward branches, in a loop of three turns whose counter branches
// with a jump after it. Stack shapes are not kept sound, so that the errors are reached as well. With
// entity variables, loads and stores of "Game.n" (an INT) and loads of "Game.r" (a FLOAT) and "Game.t" (a
// text) are mixed in. With loop_idiom the loop is written as the compiler writes a counted loop: the test
// of its counter at its head, the step and the jump back at its end.
CodeBuilder RandomProgram(std::mt19937& random, bool entity_variables = false, bool loop_idiom = false)
{
    static const int32_t VALUES[] = {0, 1, -1, 2, 3, 7, -7, 31, 32, 33, 1000, INT_MAX, INT_MIN, 65536};
    static const uint8_t BINARY[] = {opcode::EQ,  opcode::NE,   opcode::GT,  opcode::LT,  opcode::GE,
                                     opcode::LE,  opcode::ADD,  opcode::SUB, opcode::MUL, opcode::DIV,
                                     opcode::MOD, opcode::AND,  opcode::OR,  opcode::XOR, opcode::SHL,
                                     opcode::SHR, opcode::LAND, opcode::LOR};
    static const uint8_t COMPOUND[] = {opcode::ADD_ASSIGN, opcode::ADD_ASSIGN2, opcode::SUB_ASSIGN,
                                       opcode::MUL_ASSIGN, opcode::DIV_ASSIGN,  opcode::MOD_ASSIGN,
                                       opcode::SHL_ASSIGN, opcode::SHR_ASSIGN,  opcode::AND_ASSIGN,
                                       opcode::OR_ASSIGN,  opcode::XOR_ASSIGN};
    static const uint8_t UNARY[] = {opcode::POP, opcode::DUP, opcode::NOT, opcode::LNOT, opcode::NEG};
    static const uint8_t STEP[] = {opcode::PRE_INC, opcode::PRE_DEC, opcode::POST_INC, opcode::POST_DEC};
    auto pick = [&](size_t count) { return static_cast<size_t>(random() % count); };
    CodeBuilder code;
    const int format = code.Name("%?");
    const int locals[3] = {code.Name("a"), code.Name("b"), code.Name("c")};
    const int turns = code.Name("k");
    const int number = code.Name("Game.n");
    const int text = code.Name("Game.t");
    const int real = code.Name("Game.r");
    for (int local : locals)
        code.PushInt(VALUES[pick(14)]).Store(local);
    code.PushInt(loop_idiom ? 0 : 3).Store(turns);
    const size_t top = code.Here();
    size_t idiom_exit = 0;
    if (loop_idiom)
    {
        // k < 3, or 3 > k.
        if (random() % 2 == 0)
            code.Load(turns).PushInt(3).Op(opcode::LT);
        else
            code.PushInt(3).Load(turns).Op(opcode::GT);
        idiom_exit = code.Jump(opcode::JUMP_IF_ZERO);
    }
    std::vector<size_t> open_branches;
    int depth = 0;
    for (size_t k = 0, length = 5 + pick(40); k < length; ++k)
    {
        const int local = locals[pick(3)];
        const size_t choice = pick(12);
        if (choice < 3)
        {
            // Floats seldom: most of what they meet reports them and ends the program.
            const size_t source = pick(40);
            if (entity_variables && pick(3) == 0)
            {
                const size_t variable = pick(8);
                code.Load(variable == 0 ? text : variable < 3 ? real : number);
            }
            else if (source < 12)
                code.PushInt(VALUES[pick(14)]);
            else if (source < 24)
                code.Load(local);
            else if (source < 29)
                code.Op(opcode::PUSH_INT8).Byte(static_cast<uint8_t>(random()));
            else if (source < 34)
                code.Op(opcode::PUSH_INT16).I16(static_cast<int16_t>(random()));
            else if (source < 39)
                code.Op(opcode::LOAD8).Byte(static_cast<uint8_t>(local));
            else
                code.PushFloat(pick(2) == 0 ? 1.5f : 0.0f);
            ++depth;
        }
        else if (choice < 5 && depth >= 2)
        {
            code.Op(BINARY[pick(sizeof(BINARY))]);
            --depth;
        }
        else if (choice == 5 && depth >= 1)
        {
            code.Var(local).Op(COMPOUND[pick(sizeof(COMPOUND))]).Op(opcode::POP);
            --depth;
        }
        else if (choice == 6)
        {
            code.Var(local).Op(STEP[pick(sizeof(STEP))]);
            if (pick(2) == 0)
                code.Op(opcode::POP);
            else
                ++depth;
        }
        else if (choice == 7 && depth >= 1)
        {
            open_branches.push_back(code.Jump(opcode::JUMP_IF_ZERO));
            --depth;
        }
        else if (choice == 8 && depth >= 1)
        {
            if (entity_variables && pick(3) == 0)
                code.Store(number);
            else if (pick(2) == 0)
                code.Store(local);
            else
                code.Op(opcode::PUSH_VAR8).Byte(static_cast<uint8_t>(local)).Op(opcode::ASSIGN);
            --depth;
        }
        else if (choice == 9 && depth >= 1)
        {
            const uint8_t op = UNARY[pick(sizeof(UNARY))];
            code.Op(op);
            depth += op == opcode::POP ? -1 : op == opcode::DUP ? 1 : 0;
        }
        else if (choice == 10 && depth >= 1)
        {
            code.Print(format, 1);
            --depth;
        }
        else if (choice == 11 && !open_branches.empty())
        {
            code.Land(open_branches.back());
            open_branches.pop_back();
        }
    }
    for (; !open_branches.empty(); open_branches.pop_back())
        code.Land(open_branches.back());
    if (loop_idiom)
    {
        code.Var(turns).Op(random() % 2 == 0 ? 47 : 49).Op(opcode::POP).JumpBack(opcode::JUMP, top);
        code.Land(idiom_exit);
    }
    else
    {
        code.Var(turns).Op(opcode::PRE_DEC);
        const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
        code.JumpBack(opcode::JUMP, top);
        code.Land(exit);
    }
    for (int local : locals)
        code.Load(local).Print(format, 1);
    code.End();
    return code;
}
} // namespace

namespace
{
// Every program runs on the fixture's machine with the forms and on a second one without them, in the same
// order, so that the two keep the same state (the F12 count included) as long as they agree: the log lines
// (prints, errors and their addresses, F12 dumps), the results and the ips the F12 stops leave must be the
// same. Every other program runs with F12 held, which stops it every 100 instructions. The entity variables
// start each run with the same values.
void RunRandomProgramsAlike(TestScriptHost& host, ScriptMachine& machine, const std::string& log_path,
                            uint32_t seed, int programs, bool entity_variables, bool loop_idiom = false)
{
    ScriptMachine plain(host);
    InstallScriptCommands(plain);
    plain.SetDecodedForms(false);
    // Read on from where the last look ended; the log is made by its first line.
    std::ifstream log;
    auto new_lines = [&](std::vector<std::string>& out)
    {
        if (!log.is_open())
            log.open(log_path);
        log.clear();
        for (std::string line; std::getline(log, line);)
            out.push_back(line);
    };
    const EntityHandle game = host.FindEntity("Game") != 0 ? host.FindEntity("Game") : host.AddEntity("Game");
    std::mt19937 random(seed);
    for (int program = 0; program < programs; ++program)
    {
        const std::string name = "random" + std::to_string(program);
        const uint32_t code = host.AddCode(game, name, RandomProgram(random, entity_variables, loop_idiom).Build());
        host.f12_down = program % 2 == 1;
        std::vector<std::string> runs[2];
        for (ScriptMachine* run_on : {&machine, &plain})
        {
            if (entity_variables)
            {
                host.SetInt("Game.n", 5);
                host.SetString("Game.t", "text");
                host.SetFloat("Game.r", 2.5f);
            }
            std::vector<std::string>& run = runs[run_on == &plain ? 1 : 0];
            const int16_t index = run_on->SpawnProcess(game, code, 0, FUNCTION_CALL, 0, nullptr);
            int result = index < 0 ? -1 : run_on->ExecuteProcess(index);
            for (int stop = 0; result == PS_CTXSW && run_on->GetProcess(index) != nullptr && stop < 20;
                 ++stop)
            {
                run.push_back("stopped at " + std::to_string(run_on->GetProcess(index)->ip));
                run_on->SetInterpreterStopped(false);
                result = run_on->ExecuteProcess(index);
            }
            run.push_back("result " + std::to_string(result));
            new_lines(run);
        }
        ASSERT_EQ(runs[0], runs[1]) << name;
    }
}
} // namespace

TEST_F(ScriptFixture, RandomProgramsRunAsWithoutTheForms)
{
    RunRandomProgramsAlike(host_, *machine_, folder_ / "Script.log", 20261217, 500, false);
}

// Entity variables read at their instruction through what the name resolved to, between the locals' forms.
TEST_F(ScriptFixture, RandomProgramsWithEntityVariablesRunAsWithoutTheForms)
{
    RunRandomProgramsAlike(host_, *machine_, folder_ / "Script.log", 20261218, 300, true);
    // The machine with the forms read through kept resolutions (the one without them never does).
    EXPECT_GT(host_.reads, 0);
}

// Counted loops whose end and head run as one site, with statements into locals among the random runs.
TEST_F(ScriptFixture, RandomCountedLoopsRunAsWithoutTheForms)
{
    RunRandomProgramsAlike(host_, *machine_, folder_ / "Script.log", 20261219, 400, true, true);
}

TEST_F(ScriptFixture, AKeptEntityReadTakesTheVariableAsItIsNow)
{
    host_.SetInt("Game.score", 7);
    CodeBuilder code;
    const int score = code.Name("Game.score");
    const int f = code.Name("%?");
    code.Load(score)
        .Print(f, 1)
        .Load(score)
        .PushInt(1)
        .Op(opcode::ADD)
        .Store(score)
        .Load(score)
        .Print(f, 1)
        .End();
    AddFunction("Game", "read", code);
    EXPECT_EQ(Run("Game", "read"), DONE);
    host_.SetString("Game.score", "seven");
    EXPECT_EQ(Run("Game", "read"), DONE);
    const Lines printed = Printed();
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 3), (Lines{"7", "8", "seven"}));
    // A text and an INT do not add: the second run ends there, as the ordinary load and add would.
    EXPECT_TRUE(Logged("Invalid types (INT, STRING) in add operation."));
}
