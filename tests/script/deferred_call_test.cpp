// A call that runs to its end may hold its name table, its sender and its parameters' names without taking
// their blocks; whatever looks at the pool meanwhile finds them taken, and afterwards the pool is as the
// blocks' frees would have left it. Each program runs alike on a machine whose calls take every block for
// real (see FormsAlikeFixture), with the pool's figures and the order of its free ring compared after it.

#include "forms_alike_fixture.h"

#include <functional>
#include <string>
#include <vector>

using Lines = std::vector<std::string>;

namespace
{

// Binds two parameters, a and b, and leaves a - b after the given body.
CodeBuilder TwoParameters(const std::function<void(CodeBuilder&, int, int)>& body)
{
    CodeBuilder code;
    const int a = code.Name("param_a");
    const int b = code.Name("param_b");
    code.Var(b).Var(a).Op(BIND_PARAMS).I32(2);
    body(code, a, b);
    code.Load(a).Load(b).Op(SUBTRACT).End();
    return code;
}
} // namespace

class DeferredCallTest : public FormsAlikeFixture
{
  protected:
    DeferredCallTest()
    {
        AddFunction("Game", "plain", TwoParameters([](CodeBuilder&, int, int) {}));
        // Lists the processes and the pool while its blocks wait.
        AddFunction("Game", "dumps",
                    TwoParameters([](CodeBuilder& code, int, int) { code.Op(DUMP_PROCESSES); }));
        // Makes a local of its own, whose name is a block taken after the parameters'.
        AddFunction("Game", "local",
                    TwoParameters(
                        [](CodeBuilder& code, int a, int)
                        {
                            const int c = code.Name("own_local");
                            code.Load(a).Store(c).Op(DUMP_PROCESSES);
                        }));
        // Keeps a text of its table in a local and on the stack across a dump, then prints it.
        AddFunction("Game", "texts",
                    TwoParameters(
                        [](CodeBuilder& code, int, int)
                        {
                            const int word = code.Name("a word");
                            const int kept = code.Name("kept");
                            code.PushString(word).Store(kept).PushString(word);
                            code.Op(DUMP_PROCESSES).Print(word, 0).Load(kept);
                            code.Print(code.Name("%s and %s"), 2);
                        }));
        // Raises an error after the binding: an opcode no instruction has.
        AddFunction("Game", "fails", TwoParameters([](CodeBuilder& code, int, int) { code.Byte(ByteNoInstructionHas()); }));
        // Calls plain(b, a) and prints what it gave.
        AddFunction("Game", "nests",
                    TwoParameters(
                        [](CodeBuilder& code, int a, int b)
                        {
                            const int callee = code.Name("Game.plain");
                            code.Op(PUSH_DUMMY).Load(b).Load(a).PushString(callee);
                            code.Op(TO_IDENT).Op(CALL).I32(2).Op(POP_PARAMS);
                            code.Print(code.Name("inner %d"), 1);
                        }));
        // Binds names that sort the other way round, then reads them and a local made between them through
        // other name indexes of the same texts, which the sorted index finds.
        CodeBuilder sorted;
        const int zeta = sorted.Name("zeta");
        const int alpha = sorted.Name("alpha");
        const int beta = sorted.Name("beta");
        const int shown = sorted.Name("sorted %d %d %d");
        sorted.Var(alpha).Var(zeta).Op(BIND_PARAMS).I32(2).PushInt(7).Store(beta);
        sorted.Load(sorted.Name("zeta")).Load(sorted.Name("alpha")).Load(sorted.Name("beta")).Print(shown, 3);
        sorted.PushInt(0).End();
        AddFunction("Game", "sorted", sorted);
        // Yields once: it lives on past its call.
        AddFunction("Game", "yields", TwoParameters([](CodeBuilder& code, int, int) { code.Op(YIELD); }));
        // Takes no parameters: a table and a sender only.
        CodeBuilder bare;
        bare.PushInt(1).End();
        AddFunction("Game", "bare", bare);
        // Has no names at all: a sender only.
        CodeBuilder nameless;
        nameless.Op(opcode::PUSH_INT8).Byte(2).End();
        AddFunction("Game", "nameless", nameless);
    }

    // A program that calls the function count times with (9, 4), or with no arguments when bare, printing
    // each value.
    static CodeBuilder Caller(const std::string& callee, int count, bool bare = false)
    {
        CodeBuilder code;
        const int name = code.Name("Game." + callee);
        const int got = code.Name("got %d");
        for (int i = 0; i < count; ++i)
        {
            code.Op(PUSH_DUMMY);
            if (!bare)
                code.Op(opcode::PUSH_INT8).Byte(9).Op(opcode::PUSH_INT8).Byte(4);
            code.PushString(name).Op(TO_IDENT).Op(CALL).I32(bare ? 0 : 2).Op(POP_PARAMS).Print(got, 1);
        }
        code.End();
        return code;
    }
};

TEST_F(DeferredCallTest, CallsLeaveThePoolAsTakingTheirBlocksWould)
{
    struct Case
    {
        const char* callee;
        bool bare;
        const char* printed; // a line the run must show
    };
    const Case cases[] = {
        {"plain", false, "got 5"},
        {"dumps", false, "\"param_b\""},
        {"local", false, "\"own_local\""},
        {"texts", false, "a word and a word"},
        {"fails", false, "encountered at addr"},
        {"nests", false, "inner -5"},
        {"sorted", false, "sorted 9 4 7"},
        {"bare", true, "got 1"},
        {"nameless", true, "got 2"},
    };
    for (const Case& each : cases)
    {
        const Lines lines = RunAlike(std::string("calls_") + each.callee, Caller(each.callee, 3, each.bare));
        EXPECT_TRUE(Holds(lines, each.printed)) << each.callee;
    }
}

// The dump a callee makes shows its blocks where the caller's end: the name table, the sender and the
// parameters' names in the order a call takes them.
TEST_F(DeferredCallTest, ADumpInTheCalleeShowsItsBlocksInTheOrderTheyAreTaken)
{
    const Lines lines = RunAlike("dump_order", Caller("dumps", 1));
    std::vector<std::string> shown;
    for (const std::string& line : lines)
        for (const char* text : {"\"Game.dump_order\"", "\"param_a\"", "\"param_b\""})
            if (line.find(text) != std::string::npos && line.find("item") == 0)
                shown.push_back(text);
    EXPECT_EQ(shown, (Lines{"\"Game.dump_order\"", "\"param_a\"", "\"param_b\""}));
}

// With the pool near its peak or its full mark, the blocks a call takes raise the peak (with its line at
// 500), fill the pool (with its warning and dump) and go to the heap, as taking them would; a second run,
// with the peak already there, keeps what it may deferred and takes the rest.
TEST_F(DeferredCallTest, CallsNearThePeakAndTheFullPoolTakeTheirBlocksAsTheOrdinaryPathWould)
{
    host_.log_level = 1;
    struct Case
    {
        int held;
        const char* shown;
    };
    const Case cases[] = {
        {495, "Script Memory Peak Counter = 500"},
        {1995, "WARNING: ScriptMemory Table is full!"},
        {1997, "WARNING: Standard malloc used. (ptr=?, size="},
    };
    for (const Case& each : cases)
    {
        const std::string name = "near" + std::to_string(each.held);
        AddFunction("Game", name, Caller("plain", 2));
        for (int run = 0; run < 2; ++run)
        {
            const Lines lines = RunMeasured(*machine_, name, each.held);
            EXPECT_EQ(lines, RunMeasured(plain_, name, each.held)) << name;
            EXPECT_EQ(lines, RunMeasured(taken_, name, each.held)) << name;
            EXPECT_EQ(lines, RunMeasured(spawning_, name, each.held)) << name;
            if (run == 0)
            {
                EXPECT_TRUE(Holds(lines, each.shown)) << name;
            }
            EXPECT_TRUE(Holds(lines, "got 5")) << name;
        }
    }
}

// A callee that yields lives on with its blocks taken: the dumps while it waits show them, and the passes
// that finish it give them back.
TEST_F(DeferredCallTest, ACalleeThatYieldsHoldsItsBlocksUntilItEnds)
{
    AddFunction("Game", "waits", Caller("yields", 1));
    std::vector<Lines> runs;
    for (ScriptMachine* machine : {machine_.get(), &plain_, &taken_, &spawning_})
    {
        Lines run = RunMeasured(*machine, "waits");
        machine->Memory().Dump(0, "While it waits");
        machine->SchedulerPass();
        machine->SchedulerPass();
        Measure(machine->Memory(), run);
        ReadLog(machine->Memory(), run);
        runs.push_back(run);
    }
    EXPECT_EQ(runs[0], runs[1]);
    EXPECT_EQ(runs[0], runs[2]);
    EXPECT_TRUE(Holds(runs[0], "\"param_b\""));
    EXPECT_TRUE(Holds(runs[0], "got 5"));
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

// F12 stops a callee at the same instruction, whether its blocks wait or not; the stopped callee holds them
// taken, and the passes that finish it give them back.
TEST_F(DeferredCallTest, F12StopsACalleeAtTheSameInstruction)
{
    for (const char* callee : {"plain", "dumps", "nests"})
    {
        const std::string name = std::string("stopped_") + callee;
        AddFunction("Game", name, Caller(callee, 40));
        std::vector<Lines> runs;
        for (ScriptMachine* machine : {machine_.get(), &plain_, &taken_, &spawning_})
        {
            host_.f12_down = true;
            Lines run = RunMeasured(*machine, name);
            host_.f12_down = false;
            machine->SetInterpreterStopped(false);
            for (int pass = 0; pass < 3; ++pass)
                machine->SchedulerPass();
            Measure(machine->Memory(), run);
            ReadLog(machine->Memory(), run);
            runs.push_back(run);
        }
        EXPECT_EQ(runs[0], runs[1]) << callee;
        EXPECT_EQ(runs[0], runs[2]) << callee;
        EXPECT_TRUE(Holds(runs[0], "toggle")) << callee;
        EXPECT_EQ(machine_->Memory().BusyCount(), 0u) << callee;
    }
}

// A function that calls itself: each call defers its blocks after those of the call it runs inside, and
// gives them back first; deeper than the deferred blocks can reach, the calls take theirs for real. Every
// depth leaves the same lines, values, pool and free ring as the machine whose calls take every block.
TEST_F(DeferredCallTest, CallsInsideCallsDeferTheirBlocksAfterTheirCallersAlike)
{
    // down(n): n when n < 1, else down(n - 1) + n, through a local.
    CodeBuilder down;
    const int n = down.Name("n");
    const int total = down.Name("total");
    down.Var(n).Op(BIND_PARAMS).I32(1);
    down.Load(n).PushInt(1).Op(opcode::LE);
    const size_t deeper = down.Jump(BRANCH_IF_ZERO);
    down.Load(n).End();
    down.Land(deeper);
    down.Op(PUSH_DUMMY).Load(n).PushInt(1).Op(SUBTRACT).PushString(down.Name("Game.down")).Op(TO_IDENT);
    down.Op(CALL).I32(1).Op(POP_PARAMS).Var(total).Op(opcode::ASSIGN);
    down.Load(total).Load(n).Op(ADD).End();
    AddFunction("Game", "down", down);
    int run = 0;
    for (const int depth : {3, 3, 6, 12, 20})
    {
        CodeBuilder caller;
        const int got = caller.Name("got %d");
        for (int turn = 0; turn < 2; ++turn)
        {
            caller.Op(PUSH_DUMMY).PushInt(depth).PushString(caller.Name("Game.down")).Op(TO_IDENT);
            caller.Op(CALL).I32(1).Op(POP_PARAMS).Print(got, 1);
        }
        const Lines lines = RunAlike("calls_down" + std::to_string(run++), caller.End());
        EXPECT_TRUE(Holds(lines, "got " + std::to_string(depth * (depth + 1) / 2))) << depth;
    }
}
