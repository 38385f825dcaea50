// A call of a function that only works on its own numbers runs on the record it would spawn, without the
// spawn. Each program runs alike on the machines of FormsAlikeFixture, one of which spawns every callee: the
// same prints, errors, F12 stops and dumps, the same values, peaks, busy counts and free ring. Leaves are run
// as such, and functions that do anything more (or run into anything their forms refuse) are called the
// ordinary way.

#include "forms_alike_fixture.h"

#include <algorithm>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{
const uint8_t DIVIDE = opcode::DIV;
const uint8_t MODULO = opcode::MOD;
const uint8_t GREATER = opcode::GT;
const uint8_t LOAD8 = opcode::LOAD8;
const uint8_t EQUAL = opcode::EQ;
const uint8_t LESS_OR_EQUAL = opcode::LE;
const uint8_t BIT_AND = opcode::AND;
const uint8_t BIT_NOT = opcode::NOT;
const uint8_t SHIFT_LEFT = opcode::SHL;
const uint8_t SHIFT_RIGHT = opcode::SHR;
const uint8_t LOGICAL_OR = opcode::LOR;

// Binds two parameters, a and b, then the body.
CodeBuilder TwoParameters(const std::function<void(CodeBuilder&, int, int)>& body)
{
    CodeBuilder code;
    const int a = code.Name("a");
    const int b = code.Name("b");
    code.Var(b).Var(a).Op(BIND_PARAMS).I32(2);
    body(code, a, b);
    return code.End();
}

// The value left is a + b.
void Sum(CodeBuilder& code, int a, int b)
{
    code.Load(a).Load(b).Op(ADD);
}
} // namespace

class LeafCallTest : public FormsAlikeFixture
{
  protected:
    struct Callee
    {
        const char* name;
        std::function<void(CodeBuilder&, int, int)> body;
        bool leaf; // whether its calls with two numbers and a place holder are carried out as leaf calls
    };

    LeafCallTest()
    {
        host_.SetInt("Game.flag", 0);
        host_.SetInt("Game.score", 40);
        for (const Callee& callee : Callees())
            AddFunction("Game", callee.name, TwoParameters(callee.body));
    }

    static std::vector<Callee> Callees()
    {
        return {
            {"sum", Sum, true},
            // a * 2 - b, with the parameters written.
            {"written",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Load(a).PushInt(2).Op(MULTIPLY).Var(a).Op(opcode::ASSIGN);
                 code.PushInt(1).Var(b).Op(ADD_ASSIGN).Op(POP);
                 code.Load(a).Load(b).Op(SUBTRACT);
             },
             true},
            // b + a + (a - 1) + ... + 1, counting a down in a loop: a large a crosses an F12 poll.
            {"counts",
             [](CodeBuilder& code, int a, int b)
             {
                 const size_t top = code.Here();
                 code.Load(a).PushInt(0).Op(GREATER);
                 const size_t exit = code.Jump(BRANCH_IF_ZERO);
                 code.Load(a).Var(b).Op(ADD_ASSIGN).Op(POP).Var(a).Op(PRE_DECREMENT).Op(POP);
                 code.JumpBack(JUMP, top);
                 code.Land(exit);
                 code.Load(b);
             },
             true},
            // Nothing given back.
            {"gives_nothing", [](CodeBuilder&, int, int) {}, true},
            // a / (b - 1): a divisor 0 ends it with the division error.
            {"divides",
             [](CodeBuilder& code, int a, int b) { code.Load(a).Load(b).PushInt(1).Op(SUBTRACT).Op(DIVIDE); },
             true},
            // a * 0.5, a FLOAT.
            {"halves", [](CodeBuilder& code, int a, int) { code.Load(a).PushFloat(0.5f).Op(MULTIPLY); },
             true},
            // Pushes until the stack overflows, which its forms refuse.
            {"overflows",
             [](CodeBuilder& code, int a, int)
             {
                 const size_t top = code.Here();
                 code.Load(a);
                 code.JumpBack(JUMP, top);
             },
             false},
            // Near leaves: each does one thing more than a leaf may.
            {"calls",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Op(PUSH_DUMMY).Load(a).Load(b).PushString(code.Name("Game.sum")).Op(TO_IDENT);
                 code.Op(CALL).I32(2).Op(POP_PARAMS);
             },
             // Not itself, but its calls of sum are leaf calls.
             true},
            {"waits",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Op(YIELD);
                 Sum(code, a, b);
             },
             false},
            {"writes_entity",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Load(a).Store(code.Name("Game.flag"));
                 Sum(code, a, b);
             },
             false},
            {"reads_entity",
             [](CodeBuilder& code, int a, int) { code.Load(a).Load(code.Name("Game.score")).Op(ADD); },
             false},
            {"makes_local",
             [](CodeBuilder& code, int a, int b)
             {
                 const int c = code.Name("c");
                 code.Load(a).Store(c).Load(c).Load(b).Op(ADD);
             },
             false},
            {"prints",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Load(a).Print(code.Name("printed %d"), 1);
                 Sum(code, a, b);
             },
             false},
            {"gives_text", [](CodeBuilder& code, int, int) { code.PushString(code.Name("a text")); }, false},
            {"dumps",
             [](CodeBuilder& code, int a, int b)
             {
                 code.Op(DUMP_PROCESSES);
                 Sum(code, a, b);
             },
             false},
        };
    }

    // Calls the function turns times in a loop with (first, second) pushed as given and prints each value;
    // lists the processes and the pool after the loop.
    static CodeBuilder Caller(const std::string& callee, int turns,
                              const std::function<void(CodeBuilder&)>& arguments, int count = 2,
                              bool dummy = true)
    {
        CodeBuilder code;
        const int k = code.Name("k");
        const int name = code.Name("Game." + callee);
        const int got = code.Name("got %?");
        code.PushInt(turns).Store(k);
        const size_t top = code.Here();
        if (dummy)
            code.Op(PUSH_DUMMY);
        arguments(code);
        code.PushString(name).Op(TO_IDENT).Op(CALL).I32(count).Op(POP_PARAMS);
        if (dummy)
            code.Print(got, 1);
        code.Var(k).Op(PRE_DECREMENT);
        const size_t exit = code.Jump(BRANCH_IF_ZERO);
        code.JumpBack(JUMP, top);
        code.Land(exit);
        code.Op(DUMP_PROCESSES).End();
        return code;
    }

    static void Numbers(CodeBuilder& code, int first, int second) { code.PushInt(first).PushInt(second); }

    // Runs the program alike on every machine; the number of leaf calls the fixture's machine made.
    uint64_t LeafCallsOf(const std::string& name, const CodeBuilder& code, Lines* lines = nullptr)
    {
        const uint64_t before = machine_->LeafCallsCarried();
        const Lines run = RunAlike(name, code);
        if (lines != nullptr)
            *lines = run;
        return machine_->LeafCallsCarried() - before;
    }

    // The run of the program, then scheduler passes (each going on after an F12 stop) until every process
    // has ended, with the pool's figures and free ring after them.
    Lines RunToEnd(ScriptMachine& machine, const std::string& name)
    {
        const int polls = host_.f12_polls;
        Lines run = RunOn(machine, name);
        for (int pass = 0; pass < 100 && AnyLive(machine); ++pass)
        {
            machine.SetInterpreterStopped(false);
            machine.SchedulerPass();
        }
        run.push_back(AnyLive(machine) ? "still running" : "all ended");
        run.push_back("F12 polled " + std::to_string(host_.f12_polls - polls) + " times");
        ReadLog(machine.Memory(), run);
        Measure(machine.Memory(), run);
        ReadLog(machine.Memory(), run);
        return run;
    }

    static bool AnyLive(ScriptMachine& machine)
    {
        for (int i = 0; i < PROCESS_COUNT; ++i)
            if (machine.GetProcess(i)->state != FREE)
                return true;
        return false;
    }
};

// Every callee, called 30 times with (3, k) for k from 30 down to 1, with F12 up and held, then run to its
// end by scheduler passes: the leaves are carried out as leaf calls (except where a poll, an error or a
// refused form falls inside them), the others never, and every machine writes and leaves the same.
TEST_F(LeafCallTest, LeavesAndNearLeavesRunAlikeOnEveryMachine)
{
    int program = 0;
    for (const bool f12 : {false, true})
    {
        host_.f12_down = f12;
        for (const Callee& callee : Callees())
        {
            const std::string name = "calls_" + std::string(callee.name) + std::to_string(program++);
            // What gives nothing leaves no value to print.
            const bool gives = std::string(callee.name) != "gives_nothing";
            AddFunction("Game", name,
                        Caller(
                            callee.name, 30, [](CodeBuilder& code) { code.PushInt(3).Load(code.Name("k")); },
                            2, gives));
            const uint64_t before = machine_->LeafCallsCarried();
            const Lines lines = RunToEnd(*machine_, name);
            const uint64_t leaves = machine_->LeafCallsCarried() - before;
            EXPECT_EQ(lines, RunToEnd(plain_, name)) << name;
            EXPECT_EQ(lines, RunToEnd(taken_, name)) << name;
            EXPECT_EQ(lines, RunToEnd(spawning_, name)) << name;
            EXPECT_TRUE(Holds(lines, "all ended")) << name;
            if (callee.leaf)
            {
                EXPECT_GT(leaves, f12 ? 3u : 10u) << name << ::testing::PrintToString(lines);
            }
            else
            {
                EXPECT_EQ(leaves, 0u) << name;
            }
        }
    }
    host_.f12_down = false;
}

// A leaf given what it cannot bind as numbers, too few or too many of them, or no place holder for its
// value is called the ordinary way, with that way's messages, every time.
TEST_F(LeafCallTest, ArgumentsALeafCannotTakeGoTheOrdinaryWay)
{
    struct Case
    {
        const char* title;
        std::function<void(CodeBuilder&)> arguments;
        int count;
        bool dummy;
        const char* shown; // a line the run must show
        bool leaf;
    };
    const Case cases[] = {
        {"numbers", [](CodeBuilder& code) { Numbers(code, 9, 4); }, 2, true, "got 13", true},
        {"a float", [](CodeBuilder& code) { code.PushFloat(1.5f).PushInt(2); }, 2, true, "got 3.5", true},
        {"a text", [](CodeBuilder& code) { code.PushString(code.Name("word")).PushInt(2); }, 2, true,
         "encountered at addr", false},
        {"too few", [](CodeBuilder& code) { code.PushInt(2); }, 1, true, "Bad number of parameters", false},
        {"too many", [](CodeBuilder& code) { code.PushInt(1).PushInt(2).PushInt(3); }, 3, true, "got 3",
         false},
        {"no place holder", [](CodeBuilder& code) { Numbers(code, 9, 4); }, 2, false,
         "Script memory leaks (stack)", false},
    };
    int number = 0;
    for (const Case& each : cases)
    {
        Lines lines;
        const uint64_t leaves = LeafCallsOf("arguments" + std::to_string(number++),
                                            Caller("sum", 5, each.arguments, each.count, each.dummy), &lines);
        EXPECT_TRUE(Holds(lines, each.shown)) << each.title;
        EXPECT_EQ(leaves > 0, each.leaf) << each.title;
    }
}

// The world gives the leaf new bytes between two of its calls (in place, or elsewhere with the old ones
// freed): the next call runs the new ones, on every machine, and a callee turned into a near leaf is called
// the ordinary way from then on.
TEST_F(LeafCallTest, ALeafWhoseBytesTheWorldReplacesRunsInItsNewBytes)
{
    // flip() writes Game.flag, at which the world replaces sum's bytes.
    CodeBuilder flip;
    flip.PushInt(1).Store(flip.Name("Game.flag")).End();
    AddFunction("Game", "flip", flip);
    const std::vector<uint8_t> replacements[] = {
        TwoParameters([](CodeBuilder& code, int a, int b) { code.Load(a).Load(b).Op(SUBTRACT); }).Build(),
        // One byte away too: the first load's name.
        TwoParameters([](CodeBuilder& code, int, int b) { code.Load(b).Load(b).Op(ADD); }).Build(),
        TwoParameters(
            [](CodeBuilder& code, int a, int b)
            {
                code.Load(a).Print(code.Name("now printing %d"), 1);
                Sum(code, a, b);
            })
            .Build(),
    };
    CodeBuilder code;
    const int k = code.Name("k");
    const int shown = code.Name("got %d");
    code.PushInt(4).Store(k);
    const size_t top = code.Here();
    code.Op(PUSH_DUMMY).PushInt(9).PushInt(4).PushString(code.Name("Game.sum")).Op(TO_IDENT);
    code.Op(CALL).I32(2).Op(POP_PARAMS).Print(shown, 1);
    code.PushString(code.Name("Game.flip")).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
    code.Var(k).Op(PRE_DECREMENT);
    const size_t exit = code.Jump(BRANCH_IF_ZERO);
    code.JumpBack(JUMP, top);
    code.Land(exit);
    code.End();
    AddFunction("Game", "replaced", code);
    uint32_t code_value = 0;
    host_.ResolveCodeName("Game.sum", &code_value);
    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), code_value);
    const std::vector<uint8_t> original = bytes;
    int number = 0;
    for (const std::vector<uint8_t>& replacement : replacements)
        for (const bool moved : {false, true})
        {
            // The first call runs the original, every later one the replacement.
            ReplaceAtWrites(bytes, replacement, moved);
            Lines runs[4];
            ScriptMachine* machines[] = {machine_.get(), &plain_, &taken_, &spawning_};
            for (int m = 0; m < 4; ++m)
            {
                runs[m] = RunMeasured(*machines[m], "replaced");
                bytes = original;
            }
            for (int m = 1; m < 4; ++m)
                EXPECT_EQ(runs[0], runs[m]) << number << " " << m;
            EXPECT_TRUE(Holds(runs[0], "got 13")) << number;
            const char* const after[] = {"got 5", "got 8", "now printing 9"};
            EXPECT_TRUE(Holds(runs[0], after[number / 2])) << number;
            ++number;
        }
    host_.on_write = nullptr;
}

// A function that calls itself until the table is full, then calls the leaf on its way back: the deepest
// call finds no record for the leaf ("process table full"), each level above finds the one its callee left.
// A dump of the processes at the deepest level shows the chain.
TEST_F(LeafCallTest, RecursionFillsTheTableAndLeafCallsFindTheRecordsItLeaves)
{
    CodeBuilder deep;
    const int sum = deep.Name("Game.sum");
    const int self = deep.Name("Game.deep");
    deep.Op(PUSH_DUMMY).PushString(self).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS).Op(POP);
    deep.Op(PUSH_DUMMY).PushInt(3).PushInt(4).PushString(sum).Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
    deep.End();
    AddFunction("Game", "deep", deep);
    CodeBuilder top;
    top.Op(PUSH_DUMMY).PushString(top.Name("Game.deep")).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
    top.Print(top.Name("top got %?"), 1).Op(DUMP_PROCESSES).End();
    Lines lines;
    const uint64_t leaves = LeafCallsOf("recurses", top, &lines);
    EXPECT_TRUE(Holds(lines, "process table full"));
    EXPECT_TRUE(Holds(lines, "top got 7"));
    EXPECT_GT(leaves, 80u);
}

// An integer operator one of whose pops fails (a text where a number belongs, or nothing left) finishes
// with the pop's neutral value, -1 for a wrong type and 0 for too few entries, and leaves its result: the
// error ends the function at its next instruction, with one error line, and the caller gets the value. The
// bodies are leaf shapes the leaf call refuses for the text; a remainder whose divisor a failed pop gave is
// not reported as a division by zero. A recursion that fills the process table and combines each result
// with || writes one error on every machine, and the top gets its value.
TEST_F(LeafCallTest, AnIntegerOperatorWhosePopFailsFinishesWithTheNeutralValueOnEveryMachine)
{
    const uint8_t BIT_OR = opcode::OR;
    const uint8_t BIT_XOR = opcode::XOR;
    const uint8_t LOGICAL_AND = opcode::LAND;
    const uint8_t LOGICAL_NOT = opcode::LNOT;
    struct Case
    {
        uint8_t op;
        bool text_first; // the text in the first place, else in the second (a unary operator takes the first)
        int32_t value;   // what the caller gets
    };
    const Case cases[] = {
        {MODULO, true, -1},           {MODULO, false, 0},      {BIT_AND, true, 3},
        {BIT_AND, false, 5},          {BIT_OR, true, -1},      {BIT_OR, false, -1},
        {BIT_XOR, true, -4},          {BIT_XOR, false, -6},    {SHIFT_LEFT, true, -8},
        {SHIFT_LEFT, false, INT_MIN}, {SHIFT_RIGHT, true, -1}, {SHIFT_RIGHT, false, 0},
        {LOGICAL_AND, true, 1},       {LOGICAL_OR, false, 1},  {BIT_NOT, true, 0},
        {LOGICAL_NOT, true, 0},
    };
    int number = 0;
    for (const Case& c : cases)
    {
        const bool unary = c.op == BIT_NOT || c.op == LOGICAL_NOT;
        const std::string callee = "failing" + std::to_string(number);
        AddFunction("Game", callee,
                    TwoParameters(
                        [&](CodeBuilder& code, int a, int b)
                        {
                            code.Load(a);
                            if (!unary)
                                code.Load(b);
                            code.Op(c.op);
                        }));
        const std::string name = callee + "_caller";
        Lines lines;
        LeafCallsOf(name,
                    Caller(callee, 2,
                           [&](CodeBuilder& code)
                           {
                               const int text = code.Name("t");
                               if (c.text_first)
                                   code.PushString(text).PushInt(3);
                               else
                                   code.PushInt(5).PushString(text);
                           }),
                    &lines);
        const std::string title =
            "op " + std::to_string(c.op) + (c.text_first ? " text first" : " text second");
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "got " + std::to_string(c.value)), 2) << title;
        EXPECT_TRUE(Holds(lines, "pop stack invalid type (")) << title;
        EXPECT_TRUE(Holds(lines, "STACK_INVALIDTYPE encountered at addr")) << title;
        EXPECT_FALSE(Holds(lines, "Script memory leaks")) << title;
        ++number;
    }

    // Nothing on the stack: both pops give 0, and the remainder the neutral -1 without a division error.
    CodeBuilder empty;
    empty.Op(MODULO).End();
    AddFunction("Game", "remainder_of_nothing", empty);
    CodeBuilder asks;
    asks.Op(PUSH_DUMMY).PushString(asks.Name("Game.remainder_of_nothing")).Op(TO_IDENT).Op(CALL).I32(0);
    asks.Op(POP_PARAMS).Print(asks.Name("got %?"), 1).End();
    const Lines nothing = RunAlike("asks_nothing", asks);
    EXPECT_TRUE(Holds(nothing, "got -1"));
    EXPECT_TRUE(Holds(nothing, "STACK_UNDERFLOW encountered at addr"));
    EXPECT_FALSE(Holds(nothing, "division by zero"));

    CodeBuilder deep;
    deep.Op(PUSH_DUMMY).PushString(deep.Name("Game.deep_or")).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
    deep.PushInt(1).Op(LOGICAL_OR).End();
    AddFunction("Game", "deep_or", deep);
    CodeBuilder top;
    top.Op(PUSH_DUMMY).PushString(top.Name("Game.deep_or")).Op(TO_IDENT).Op(CALL).I32(0).Op(POP_PARAMS);
    top.Print(top.Name("top got %?"), 1).End();
    const Lines recursion = RunAlike("recursion_or", top);
    EXPECT_TRUE(Holds(recursion, "process table full"));
    EXPECT_TRUE(Holds(recursion, "top got 1"));
    const auto errors = std::count_if(recursion.begin(), recursion.end(),
                                      [](const std::string& line)
                                      { return line.find(" encountered at addr ") != std::string::npos; });
    EXPECT_EQ(errors, 1);
}

// A leaf called in a loop that reaches nothing else in the pool gives its blocks back to the free ring many
// times before anyone looks: however many (a few, enough to go round the ring once, many times round) and
// however the ring's length falls against the blocks a call takes (the held blocks shorten it, near a full
// pool down to just those blocks), every machine ends with the same free ring, item for item, each block holding the same bytes, stale ones after
// its text included. Each loop is also run with a print every seventh turn, which reads the pool between.
TEST_F(LeafCallTest, ManyGiveBacksLeaveTheFreeRingAsOneByOne)
{
    struct Callee
    {
        const char* name;
        int params;
    };
    // One, two and three parameters: three, four and five blocks a call, named by texts of several lengths.
    const Callee callees[] = {{"inc", 1}, {"sum", 2}, {"three", 3}};
    {
        CodeBuilder one;
        const int a = one.Name("a_longer_name");
        one.Var(a).Op(BIND_PARAMS).I32(1).Load(a).PushInt(1).Op(ADD);
        AddFunction("Game", "inc", one.End());
        CodeBuilder three;
        const int x = three.Name("x");
        const int y = three.Name("yy");
        const int z = three.Name("a parameter whose name is longer than a short copy");
        three.Var(z).Var(y).Var(x).Op(BIND_PARAMS).I32(3);
        three.Load(x).Load(y).Op(ADD).Load(z).Op(SUBTRACT);
        AddFunction("Game", "three", three.End());
    }
    // Every free block in the order it would be taken, with its first bytes; the ring is left as it was.
    const auto ring = [](ScriptMemory& memory)
    {
        std::vector<char*> taken;
        while (memory.BusyCount() < ScriptMemory::BLOCK_COUNT - 1)
            taken.push_back(static_cast<char*>(memory.Alloc(1)));
        Lines items;
        for (char* block : taken)
        {
            const auto word = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(block - ItemList::HEADER_SIZE));
            items.push_back(std::to_string(memory.ItemNumber(word)) + ":" + std::string(block, 80));
        }
        for (char* block : taken)
            memory.Free(block);
        return items;
    };
    int program = 0;
    for (const Callee& callee : callees)
        for (const int turns : {40, 700, 3000})
            for (const bool prints : {false, true})
                for (const int held : {0, 1, 2, 3, 4, 1991, 1992, 1993})
                {
                    CodeBuilder code;
                    const int k = code.Name("k");
                    const int total = code.Name("total");
                    const int name = code.Name(std::string("Game.") + callee.name);
                    const int format = code.Name("total %d");
                    code.PushInt(0).Store(total).PushInt(turns).Store(k);
                    const size_t top = code.Here();
                    code.Op(PUSH_DUMMY);
                    for (int i = 0; i < callee.params; ++i)
                        code.Load(k);
                    code.PushString(name).Op(TO_IDENT).Op(CALL).I32(callee.params).Op(POP_PARAMS);
                    code.Var(total).Op(ADD_ASSIGN).Op(POP);
                    if (prints)
                    {
                        code.Load(k).PushInt(7).Op(MODULO);
                        const size_t skip = code.Jump(BRANCH_IF_ZERO);
                        code.Load(total).Print(format, 1);
                        code.Land(skip);
                    }
                    code.Var(k).Op(PRE_DECREMENT);
                    const size_t exit = code.Jump(BRANCH_IF_ZERO);
                    code.JumpBack(JUMP, top);
                    code.Land(exit);
                    code.Load(total).Print(format, 1).End();
                    const std::string title = "ring" + std::to_string(program++) + "_" + callee.name + "_" +
                                              std::to_string(turns) + (prints ? "_prints_" : "_") +
                                              std::to_string(held);
                    const uint64_t before = machine_->LeafCallsCarried();
                    const Lines lines = RunAlike(title, code, held);
                    EXPECT_TRUE(Holds(lines, "total ")) << title;
                    // Near a full pool the ring is as long as the blocks of one call, or the call does not fit.
                    if (held < 1000)
                    {
                        EXPECT_GE(machine_->LeafCallsCarried() - before, static_cast<uint64_t>(turns) * 9 / 10)
                            << title;
                    }
                    const Lines carried = ring(machine_->Memory());
                    EXPECT_EQ(carried, ring(spawning_.Memory())) << title;
                    EXPECT_EQ(carried, ring(taken_.Memory())) << title;
                }
}

// Leaves whose names sit at the same name indexes for other parameters, and a function that makes a local,
// called in turn from one loop: each call finds the record the one before left, with the local names the
// one before remembered in it, and each must read its own parameters.
TEST_F(LeafCallTest, LeavesTakingTurnsOnOneRecordReadTheirOwnParameters)
{
    // a - b, with a bound first and named first.
    AddFunction("Game", "minus",
                TwoParameters([](CodeBuilder& code, int a, int b) { code.Load(a).Load(b).Op(SUBTRACT); }));
    // a - b again, with a bound second and named second: name index 0 is now b, the first parameter.
    CodeBuilder swapped;
    const int b = swapped.Name("b");
    const int a = swapped.Name("a");
    swapped.Var(a).Var(b).Op(BIND_PARAMS).I32(2).Load(a).Load(b).Op(SUBTRACT);
    AddFunction("Game", "minus_swapped", swapped.End());
    // a * 10 + b, over a third name before them.
    CodeBuilder third;
    third.Name("unused");
    const int x = third.Name("a");
    const int y = third.Name("b");
    third.Var(y).Var(x).Op(BIND_PARAMS).I32(2).Load(x).PushInt(10).Op(MULTIPLY).Load(y).Op(ADD);
    AddFunction("Game", "scaled", third.End());

    const std::vector<std::vector<const char*>> orders = {
        {"minus", "minus_swapped"},
        {"minus_swapped", "minus", "minus"},
        {"minus", "makes_local", "minus_swapped", "makes_local"},
        {"scaled", "minus_swapped", "scaled", "minus"},
    };
    int program = 0;
    for (const std::vector<const char*>& order : orders)
    {
        CodeBuilder code;
        const int k = code.Name("k");
        const int got = code.Name("got %?");
        code.PushInt(6).Store(k);
        const size_t top = code.Here();
        for (const char* callee : order)
        {
            code.Op(PUSH_DUMMY).Load(k).PushInt(2).PushString(code.Name("Game." + std::string(callee)));
            code.Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS).Print(got, 1);
        }
        code.Var(k).Op(PRE_DECREMENT);
        const size_t exit = code.Jump(BRANCH_IF_ZERO);
        code.JumpBack(JUMP, top);
        code.Land(exit);
        code.Op(DUMP_PROCESSES).End();
        const std::string name = "turns" + std::to_string(program++);
        Lines lines;
        const uint64_t leaves = LeafCallsOf(name, code, &lines);
        EXPECT_GE(leaves, 10u) << name;
        EXPECT_TRUE(Holds(lines, "got 4")) << name << ::testing::PrintToString(lines); // minus(6, 2)
    }
}

// A body of two loads of parameters and an operator, for every operator its form takes, loading the two
// parameters in order, reversed, or one of them twice, called with INTs, with the edges of the operators
// that wrap or refuse, and with a FLOAT in either place: every machine writes and leaves the same. A body one
// byte away from one (a unary operator in the operator's place, which leaves two values) and bodies that
// load the second value by load8 are in the table too.
TEST_F(LeafCallTest, TwoLoadsAndAnOperatorRunAlikeForEveryOperatorAndOperands)
{
    struct Body
    {
        uint8_t op;
        bool a_first;  // loads a first, else b
        bool a_second; // loads a second, else b
        bool load8;    // the second load as load8
    };
    std::vector<Body> bodies;
    const uint8_t operators[] = {ADD,         SUBTRACT,   MULTIPLY,      DIVIDE,  MODULO,
                                 EQUAL,       GREATER,    LESS_OR_EQUAL, BIT_AND, SHIFT_LEFT,
                                 SHIFT_RIGHT, LOGICAL_OR, BIT_NOT};
    for (const uint8_t op : operators)
        for (const int order : {0, 1, 2, 3})
            bodies.push_back({op, order == 0 || order == 2, order == 1 || order == 2, false});
    bodies.push_back({ADD, true, false, true});
    bodies.push_back({DIVIDE, false, true, true});
    struct Pair
    {
        const char* title;
        std::function<void(CodeBuilder&)> push;
        bool ints;           // both INTs
        bool divisor_zero_a; // a is 0 at the last turn
        bool divisor_zero_b; // b is 0 at the last turn
    };
    const Pair pairs[] = {
        {"7 3", [](CodeBuilder& code) { Numbers(code, 7, 3); }, true, false, false},
        {"-7 2", [](CodeBuilder& code) { Numbers(code, -7, 2); }, true, false, false},
        {"min -1", [](CodeBuilder& code) { Numbers(code, INT_MIN, -1); }, true, false, false},
        {"max 1", [](CodeBuilder& code) { Numbers(code, INT_MAX, 1); }, true, false, false},
        {"-1 33", [](CodeBuilder& code) { Numbers(code, -1, 33); }, true, false, false},
        // k - 1 reaches 0 at the last turn, when the earlier turns have carried the call out.
        {"5 k-1", [](CodeBuilder& code) { code.PushInt(5).Load(code.Name("k")).PushInt(1).Op(SUBTRACT); },
         true, false, true},
        {"k-1 5", [](CodeBuilder& code) { code.Load(code.Name("k")).PushInt(1).Op(SUBTRACT).PushInt(5); },
         true, true, false},
        {"1.5 2", [](CodeBuilder& code) { code.PushFloat(1.5f).PushInt(2); }, false, false, false},
        {"3 2.5", [](CodeBuilder& code) { code.PushInt(3).PushFloat(2.5f); }, false, false, false},
    };
    int program = 0;
    for (const Body& body : bodies)
    {
        const std::string callee = "body" + std::to_string(program);
        AddFunction("Game", callee,
                    TwoParameters(
                        [&body](CodeBuilder& code, int a, int b)
                        {
                            code.Load(body.a_first ? a : b);
                            if (body.load8)
                                code.Op(LOAD8).Byte(static_cast<uint8_t>(body.a_second ? a : b));
                            else
                                code.Load(body.a_second ? a : b);
                            code.Op(body.op);
                        }));
        const bool divides = body.op == DIVIDE || body.op == MODULO;
        for (const Pair& pair : pairs)
        {
            const std::string name = callee + "_" + std::to_string(program++);
            const std::string title = name + " op " + std::to_string(body.op) + (body.a_first ? " a" : " b") +
                                      (body.a_second ? "a" : "b") + " with " + pair.title;
            Lines lines;
            const uint64_t leaves = LeafCallsOf(name, Caller(callee, 4, pair.push), &lines);
            const bool refused = divides && (body.a_second ? pair.divisor_zero_a : pair.divisor_zero_b);
            if (refused)
            {
                EXPECT_GE(leaves, 1u) << title;
                EXPECT_TRUE(Holds(lines, "DIVISION ERROR encountered at addr")) << title;
            }
            else if (pair.ints && body.op != BIT_NOT)
            {
                // The first call decodes the function and goes the ordinary way; a poll may fall in one more.
                EXPECT_GE(leaves, 2u) << title << ::testing::PrintToString(lines);
            }
        }
    }
}

// The F12 poll falls at every instruction of a turn in turn, the body's among them (a turn's length is
// prime to the interval for one of the pads), with F12 up and held: every machine stops at the same places
// and writes and leaves the same.
TEST_F(LeafCallTest, APollDueAtEachInstructionOfTheBodyRunsAlike)
{
    AddFunction("Game", "halving",
                TwoParameters([](CodeBuilder& code, int a, int b) { code.Load(b).Load(a).Op(DIVIDE); }));
    int program = 0;
    for (const bool f12 : {false, true})
    {
        host_.f12_down = f12;
        for (const char* callee : {"sum", "halving"})
            for (int pad = 0; pad < 4; ++pad)
            {
                const std::string name = "polled" + std::to_string(program++);
                AddFunction("Game", name,
                            Caller(callee, 101,
                                   [pad](CodeBuilder& code)
                                   {
                                       // Jumps to the next instruction: one instruction each.
                                       for (int k = 0; k < pad; ++k)
                                           code.Land(code.Jump(JUMP));
                                       code.Load(code.Name("k")).PushInt(2);
                                   }));
                const Lines lines = RunToEnd(*machine_, name);
                EXPECT_EQ(lines, RunToEnd(plain_, name)) << name;
                EXPECT_EQ(lines, RunToEnd(taken_, name)) << name;
                EXPECT_EQ(lines, RunToEnd(spawning_, name)) << name;
                EXPECT_TRUE(Holds(lines, "all ended")) << name;
            }
    }
    host_.f12_down = false;
}

// What the records and the machine hold just after a call, seen at the caller's next entity write: every
// record as the call left it (its stack entries, its ip, state, links and serial) is the same on every
// machine, whichever way each carried the call out, and so is the high mark of the entries written on those
// that run the callee's decoded forms (the instructions one by one push and pop more).
TEST_F(LeafCallTest, TheRecordsAfterALeafBodyAreTheOrdinaryCallsOnEveryMachine)
{
    ScriptMachine* running = nullptr;
    Lines seen;
    Lines written;
    host_.on_write = [&running, &seen, &written]
    {
        std::string line = "opcode ip " + std::to_string(running->OpcodeIp()) + " struct member " +
                           std::to_string(running->StructMemberFlag());
        for (int i = 0; i < PROCESS_COUNT; ++i)
        {
            const ScriptProcess& p = *running->GetProcess(i);
            line += " | " + std::to_string(i) + ": kind " + std::to_string(p.kind) + " state " +
                    std::to_string(p.state) + " ip " + std::to_string(p.ip) + " top " +
                    std::to_string(p.stack_top) + " caller " + std::to_string(p.caller) + " callee " +
                    std::to_string(p.callee) + " serial " + std::to_string(p.serial) + " names " +
                    std::to_string(p.name_count) + " locals " + std::to_string(p.locals.count) +
                    " arguments " + std::to_string(p.call_argument_count) + "/" +
                    std::to_string(p.received_argument_count);
            for (int k = 0; k < 4; ++k)
                line += " [" + std::to_string(p.stack[k].type) + " " + std::to_string(p.stack[k].value.i) +
                        " " + std::to_string(p.stack[k].index_count) +
                        (p.stack[k].index_list != nullptr ? " list]" : "]");
        }
        seen.push_back(line);
        std::string marks;
        for (int i = 0; i < PROCESS_COUNT; ++i)
            marks += " " + std::to_string(running->GetProcess(i)->stack_written);
        written.push_back(marks);
    };
    AddFunction("Game", "reversed",
                TwoParameters([](CodeBuilder& code, int a, int b) { code.Load(b).Load(a).Op(DIVIDE); }));
    struct Case
    {
        const char* callee;
        std::function<void(CodeBuilder&)> arguments;
    };
    const Case cases[] = {
        {"sum", [](CodeBuilder& code) { Numbers(code, 9, 4); }},
        {"reversed", [](CodeBuilder& code) { Numbers(code, 4, 9); }},
        {"reversed", [](CodeBuilder& code) { code.PushFloat(2.0f).PushInt(9); }},
        {"reversed", [](CodeBuilder& code) { Numbers(code, 0, 9); }},
    };
    int program = 0;
    for (const Case& each : cases)
    {
        CodeBuilder code;
        const int k = code.Name("k");
        const int flag = code.Name("Game.flag");
        code.PushInt(5).Store(k);
        const size_t top = code.Here();
        code.Op(PUSH_DUMMY);
        each.arguments(code);
        code.PushString(code.Name("Game." + std::string(each.callee))).Op(TO_IDENT).Op(CALL).I32(2);
        code.Op(POP_PARAMS).Op(POP).PushInt(1).Store(flag);
        code.Var(k).Op(PRE_DECREMENT);
        const size_t exit = code.Jump(BRANCH_IF_ZERO);
        code.JumpBack(JUMP, top);
        code.Land(exit);
        code.End();
        const std::string name = "records" + std::to_string(program++);
        AddFunction("Game", name, code);
        Lines runs[4];
        Lines marks[4];
        ScriptMachine* machines[] = {machine_.get(), &plain_, &taken_, &spawning_};
        for (int m = 0; m < 4; ++m)
        {
            running = machines[m];
            seen.clear();
            written.clear();
            RunMeasured(*machines[m], name);
            runs[m] = seen;
            marks[m] = written;
        }
        EXPECT_EQ(runs[0].size(), 5u) << name;
        for (int m = 1; m < 4; ++m)
            EXPECT_EQ(runs[0], runs[m]) << name << " " << m;
        // The machine without decoded forms (1) pushes the loads' values one by one.
        for (int m = 2; m < 4; ++m)
            EXPECT_EQ(marks[0], marks[m]) << name << " " << m;
    }
    host_.on_write = nullptr;
}

// A call site that found its callee to be no leaf goes the ordinary way without asking again while the
// callee's bytes stand; once the world has given the callee a leaf's bytes, the same site's calls are leaf
// calls.
TEST_F(LeafCallTest, ACallSiteThatFoundNoLeafFindsOneInTheCalleesNewBytes)
{
    const uint32_t shifting = AddFunction("Game", "shifting", TwoParameters([](CodeBuilder& code, int a, int b)
                                                                            {
                                                                                code.Op(DUMP_PROCESSES);
                                                                                Sum(code, a, b);
                                                                            }));
    AddFunction("Game", "calls_shifting", Caller("shifting", 6, [](CodeBuilder& code) { Numbers(code, 2, 5); }));
    for (const bool leaf : {false, true})
    {
        ScriptMachine* machines[] = {machine_.get(), &plain_, &taken_, &spawning_};
        const uint64_t before = machine_->LeafCallsCarried();
        const Lines lines = RunMeasured(*machines[0], "calls_shifting");
        for (ScriptMachine* other : {machines[1], machines[2], machines[3]})
            EXPECT_EQ(lines, RunMeasured(*other, "calls_shifting")) << leaf;
        EXPECT_TRUE(Holds(lines, "got 7")) << leaf;
        // The first call of the new bytes builds their name table the ordinary way.
        EXPECT_EQ(machine_->LeafCallsCarried() - before, leaf ? 5u : 0u);
        host_.Bytes(host_.FindEntity("Game"), shifting) = TwoParameters(Sum).Build();
    }
}

// Leaves of up to eight parameters are carried out as leaf calls, alike on every machine; a function of
// nine is called the ordinary way.
TEST_F(LeafCallTest, LeavesOfUpToEightParametersAreLeafCalls)
{
    for (const int count : {4, 8, 9})
    {
        const std::string callee = "sum_of" + std::to_string(count);
        CodeBuilder code;
        std::vector<int> names;
        for (int i = 0; i < count; ++i)
            names.push_back(code.Name("p" + std::to_string(i)));
        for (int i = count - 1; i >= 0; --i)
            code.Var(names[i]);
        code.Op(BIND_PARAMS).I32(count).Load(names[0]);
        for (int i = 1; i < count; ++i)
            code.Load(names[i]).PushInt(i + 1).Op(MULTIPLY).Op(ADD);
        AddFunction("Game", callee, code.End());
        Lines lines;
        const uint64_t leaves = LeafCallsOf("calls_" + callee,
                                            Caller(callee, 4,
                                                   [count](CodeBuilder& caller)
                                                   {
                                                       for (int i = 0; i < count; ++i)
                                                           caller.PushInt(10 + i);
                                                   },
                                                   count),
                                            &lines);
        // sum of (10 + i) * (i + 1), the first with weight 1.
        int expected = 0;
        for (int i = 0; i < count; ++i)
            expected += (10 + i) * (i + 1);
        EXPECT_TRUE(Holds(lines, "got " + std::to_string(expected))) << count;
        // Every call but the first, which builds the callee's name table.
        EXPECT_EQ(leaves, count <= 8 ? 3u : 0u) << count;
    }
}

// A leaf called by a function that is itself called in a loop (whose blocks the machine holds deferred
// while it runs, once an earlier run has raised the peak): every machine leaves the same pool, free ring
// and lines, also with the pool held near its peak, and the inner calls are leaf calls.
TEST_F(LeafCallTest, ALeafCalledByACallThatDefersItsBlocksLeavesThePoolAlike)
{
    CodeBuilder outer;
    const int x = outer.Name("x");
    outer.Var(x).Op(BIND_PARAMS).I32(1);
    outer.Op(PUSH_DUMMY).Load(x).PushInt(1).PushString(outer.Name("Game.sum")).Op(TO_IDENT);
    outer.Op(CALL).I32(2).Op(POP_PARAMS).PushInt(1).Op(ADD).End();
    AddFunction("Game", "outer", outer);
    const CodeBuilder caller = Caller("outer", 6, [](CodeBuilder& code) { code.Load(code.Name("k")); }, 1);
    int run = 0;
    for (const int held : {0, 0, 1, 3})
    {
        const std::string name = "calls_outer" + std::to_string(run++);
        AddFunction("Game", name, caller);
        const uint64_t before = machine_->LeafCallsCarried();
        const Lines lines = RunMeasured(*machine_, name, held);
        EXPECT_EQ(lines, RunMeasured(plain_, name, held)) << held;
        EXPECT_EQ(lines, RunMeasured(taken_, name, held)) << held;
        EXPECT_EQ(lines, RunMeasured(spawning_, name, held)) << held;
        EXPECT_TRUE(Holds(lines, "got 8")) << held;
        EXPECT_GT(machine_->LeafCallsCarried() - before, 3u) << held;
    }
}
