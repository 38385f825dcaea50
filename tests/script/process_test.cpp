/*
 * Runs small bytecode programs as processes of the script machine and follows them from spawn to
 * freed record. Each program is built with CodeBuilder, attached to an entity of the host and
 * started; the checks then compare the returned status, the state in the process table and the
 * lines printed or logged. A process that yields keeps its record and goes on in a later
 * SchedulerPass, so the order of runs and passes decides which lines appear. Entity handlers need
 * one step more: RegisterObject runs the entity's _main, which fills the slots SpawnHandler starts
 * from.
 */
#include "script_fixture.h"

using Lines = std::vector<std::string>;

// Builds the two halves of the call tests. The yielder's two lines show how far a callee got; the
// caller's one line shows that it got past its call.
class ProcessTest : public ScriptFixture
{
  protected:
    // A function that prints its tag, yields once and prints again.
    void AddYielder(const std::string& name, const std::string& tag)
    {
        CodeBuilder code;
        const int before = code.Name(tag + " before");
        const int after = code.Name(tag + " after");
        code.Print(before, 0).Op(opcode::YIELD).Print(after, 0).End();
        AddFunction("Game", name, code);
    }
    // Calls Game.<callee> with call (wait) or call_nowait (go on), then prints "caller on".
    void AddCaller(const std::string& name, const std::string& callee, uint8_t call_opcode)
    {
        CodeBuilder code;
        const int target = code.Name("Game." + callee);
        const int on = code.Name("caller on");
        // The callee's name goes through the stack and becomes an identifier before the call
        // opcode takes it. The closing YIELD makes a caller that got past the call return
        // PS_CTXSW, which tells it from one still waiting (PS_CALL).
        code.PushString(target)
            .Op(opcode::STACK_TO_IDENT)
            .Op(call_opcode)
            .I32(0)
            .Op(opcode::POP_PARAMS)
            .Print(on, 0)
            .Op(opcode::YIELD)
            .End();
        AddFunction("Game", name, code);
    }
};

TEST_F(ProcessTest, TheHundredAndFirstProcessIsRefused)
{
    AddYielder("idle", "idle");
    host_.log_level = -1;
    // Each run stops at its yield and so keeps its record: after PROCESS_COUNT of them no record
    // is left.
    for (int i = 0; i < PROCESS_COUNT; ++i)
        EXPECT_EQ(Run("Game", "idle"), PS_CTXSW);
    host_.log_level = 0;
    // Starts at 0, a valid index, so that the -1 below is known to have been written by the
    // refused run.
    int16_t index = 0;
    EXPECT_EQ(Run("Game", "idle", &index), -1);
    EXPECT_EQ(index, -1);
    EXPECT_TRUE(Logged("process table full"));
}

TEST_F(ProcessTest, ACallThatEndsAtOnceLetsTheCallerGoOnInTheSameTurn)
{
    CodeBuilder quick;
    const int said = quick.Name("callee ran");
    quick.Print(said, 0).End();
    AddFunction("Game", "quick", quick);
    AddCaller("main", "quick", 110);
    // PS_CTXSW comes from the caller's own yield. Had the call left it waiting, the result would
    // be PS_CALL and "caller on" would be missing.
    EXPECT_EQ(Run("Game", "main"), PS_CTXSW);
    EXPECT_EQ(Printed(), (Lines{"callee ran", "caller on"}));
}

TEST_F(ProcessTest, ACallerWaitsForACalleeThatYields)
{
    AddYielder("slow", "callee");
    AddCaller("main", "slow", 110);
    int16_t caller = -1;
    EXPECT_EQ(Run("Game", "main", &caller), PS_CALL);
    ScriptProcess* process = machine_->GetProcess(caller);
    EXPECT_EQ(process->state, PROTECTED);
    // The waiting caller's record holds the callee's index, the only way this test gets at the
    // callee.
    ScriptProcess* callee = machine_->GetProcess(process->callee);
    ASSERT_NE(callee, nullptr);
    EXPECT_EQ(callee->state, PS_CALL);
    // The callee is not run again in this pass; the next pass runs it to its end, which wakes the caller
    // behind the scheduler's cursor, so the caller goes on in the pass after.
    machine_->SchedulerPass();
    EXPECT_EQ(Printed(), (Lines{"callee before", "callee after"}));
    // Awake but not yet run: the state has changed while "caller on" is still unprinted.
    EXPECT_EQ(process->state, ACTIVE);
    machine_->SchedulerPass();
    EXPECT_EQ(Printed(), (Lines{"callee before", "callee after", "caller on"}));
}

TEST_F(ProcessTest, ACallThatDoesNotWaitRunsBothIndependently)
{
    AddYielder("slow", "callee");
    AddCaller("main", "slow", 160);
    int16_t caller = -1;
    EXPECT_EQ(Run("Game", "main", &caller), PS_CTXSW);
    EXPECT_EQ(Printed(), (Lines{"callee before", "caller on"}));
    // With the caller gone before the pass, the callee's second line can't depend on it.
    machine_->KillProcess(caller);
    machine_->SchedulerPass();
    EXPECT_EQ(Printed().back(), "callee after");
}

TEST_F(ProcessTest, AFunctionThatFailsStillResumesItsCaller)
{
    CodeBuilder failing;
    // POP on an empty stack fails at the callee's first instruction.
    failing.Op(opcode::POP).End();
    AddFunction("Game", "failing", failing);
    AddCaller("main", "failing", 110);
    EXPECT_EQ(Run("Game", "main"), PS_CTXSW);
    const Lines printed = Printed();
    // Guards the fixed indices below: message, address line, then the caller's own line last.
    ASSERT_GE(printed.size(), 3u);
    EXPECT_EQ(printed[0], "stack underflow");
    EXPECT_NE(printed[1].find("STACK_UNDERFLOW encountered at addr "), std::string::npos);
    EXPECT_EQ(printed.back(), "caller on");
}

TEST_F(ProcessTest, CallingAnEntityScriptAsAFunctionIsRefused)
{
    const EntityHandle door = host_.AddEntity("Door");
    host_.AddCode(door, "_main", CodeBuilder(0, 1).End().Build());
    CodeBuilder code;
    const int target = code.Name("Door");
    const int on = code.Name("caller on");
    code.PushString(target)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(0)
        .Op(opcode::POP_PARAMS)
        .Print(on, 0)
        .End();
    AddFunction("Game", "main", code);
    // The refused call is reported but doesn't end the caller, which prints its line and, having
    // no yield, finishes with DONE.
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"Attempt to call entity script (Door) as function in Game.main.", "caller on"}));
}

TEST_F(ProcessTest, RegisteredHandlersRunFromTheirSlots)
{
    // Registration: define USE (handler_use) with a body that prints, then end.
    CodeBuilder code(0, HANDLER_RUN | HANDLER_USE);
    const int used = code.Name("used %s");
    // The handler opcode jumps over the body, so registration goes straight to the second End and
    // prints nothing. The body runs once its slot is spawned.
    const size_t handler = code.Jump(opcode::HANDLER_USE);
    code.Op(opcode::CALLER_NAME).Print(used, 1).End();
    code.Land(handler);
    code.End();
    const EntityHandle door = host_.AddEntity("Door");
    host_.AddCode(door, "_main", code.Build());

    EXPECT_TRUE(machine_->RegisterObject(door, 0, 0));
    // RUN is among the builder's flags, but the program defines no body for it, so there is
    // nothing to spawn.
    EXPECT_EQ(machine_->SpawnHandler(door, HANDLER_RUN), -1);
    const int16_t index = machine_->SpawnHandler(door, HANDLER_USE);
    ASSERT_GE(index, 0);
    // Must precede the execution: CALLER_NAME reads the sender for the %s.
    machine_->SetProcessSender(index, "Hero");
    EXPECT_EQ(machine_->ExecuteProcess(index), DONE);
    EXPECT_EQ(Printed(), Lines{"used Hero"});
}

TEST_F(ProcessTest, UserHandlersDoNotStartWhileTheUserIsDisabled)
{
    CodeBuilder code(0, HANDLER_USE);
    const int used = code.Name("used");
    const size_t handler = code.Jump(opcode::HANDLER_USE);
    code.Print(used, 0).End();
    code.Land(handler);
    code.End();
    const EntityHandle door = host_.AddEntity("Door");
    host_.AddCode(door, "_main", code.Build());
    ASSERT_TRUE(machine_->RegisterObject(door, 0, 0));
    host_.user_enabled = false;
    // The refusal shows as the status of ExecuteProcess, before anything of the body has run.
    EXPECT_EQ(machine_->ExecuteProcess(machine_->SpawnHandler(door, HANDLER_USE)), PS_SKIPPED);
    EXPECT_TRUE(Printed().empty());
}

TEST_F(ProcessTest, TaskCodeKeepsItsParametersAfterTheTaskFreesThem)
{
    CodeBuilder code;
    const int text = code.Name("t");
    const int f = code.Name("task got %s");
    code.Var(text).Op(opcode::BIND_PARAMETERS).I32(1).Load(text).Print(f, 1).End();
    const uint32_t value = AddFunction("Game", "task", code);
    const EntityHandle game = host_.FindEntity("Game");

    // Binds the machine's stack to local entries, so that a parameter can be pushed and packed
    // with no process running.
    int16_t top = 0;
    StackEntry entries[STACK_SIZE] = {};
    EvaluationStack& stack = machine_->Stack();
    stack.bind_stack(&top, entries, nullptr, 0);
    stack.push_string("the parameter");
    ParameterRecord* record = stack.pack_params(1);
    const int16_t index = machine_->SpawnProcess(game, value, 0, TASK_CODE, 0, record);
    ASSERT_GE(index, 0);
    // The Playback task is freed before the process first runs.
    stack.FreeScriptValue(record);
    EXPECT_EQ(machine_->ExecuteProcess(index), DONE);
    EXPECT_EQ(Printed(), Lines{"task got the parameter"});
    // Reaches zero only when the process has given back its hold on the parameter too.
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

TEST_F(ProcessTest, DumpShowsMinusOneForAProcessWithoutCaller)
{
    AddYielder("idle", "idle");
    Run("Game", "idle");
    machine_->DumpProcessTable(0);
    EXPECT_TRUE(Logged("   0    -1  ACTIVE    FUNC       Game.idle"));
}

TEST_F(ProcessTest, ARegistrationProgramThatLoopsEndsWithAnError)
{
    CodeBuilder code(0, HANDLER_USE);
    const size_t top = code.Here();
    // Jumps to itself, so the test ends only because RegisterObject gives up.
    code.JumpBack(opcode::JUMP, top);
    const EntityHandle door = host_.AddEntity("Door");
    host_.AddCode(door, "_main", code.Build());
    EXPECT_FALSE(machine_->RegisterObject(door, 0, 0));
    EXPECT_TRUE(Logged("Registration of Door does not end"));
    EXPECT_TRUE(Logged("GENERIC ERROR encountered at addr "));
}

TEST_F(ProcessTest, SystemHandlersAreStartedBySystemAndKilledByName)
{
    CodeBuilder code(0, HANDLER_RUN);
    const int f = code.Name("started by %s");
    const size_t run = code.Jump(64 + 0);
    code.Op(opcode::CALLER_NAME).Print(f, 1).Op(opcode::YIELD).End();
    code.Land(run);
    code.End();
    const EntityHandle door = host_.AddEntity("Door");
    std::vector<uint8_t> bytes = code.Build();
    host_.AddCode(door, "_main", bytes);
    // handler_run is refused in running code but defines RUN in a registration program.
    ASSERT_TRUE(machine_->RegisterObject(door, 0, 0));
    const int16_t index = machine_->SpawnHandler(door, HANDLER_RUN);
    ASSERT_GE(index, 0);
    EXPECT_EQ(machine_->ExecuteProcess(index), PS_CTXSW);
    // No sender was set, so CALLER_NAME gives "system". The first line isn't printed by the body.
    EXPECT_EQ(Printed(), (Lines{"RUN Door", "started by system"}));

    CodeBuilder killer;
    const int name = killer.Name("Door");
    const int gone = killer.Name("running %d");
    killer.PushString(name).Op(opcode::STACK_TO_IDENT).Op(opcode::KILL_HANDLER).U32(HANDLER_RUN);
    killer.PushString(name)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::HANDLER_RUNNING)
        .U32(HANDLER_RUN)
        .Print(gone, 1)
        .End();
    AddFunction("Game", "killer", killer);
    Run("Game", "killer");
    // A kill only marks the record DONE; the next scheduler pass frees it, so the index can still
    // be read here.
    EXPECT_EQ(machine_->GetProcess(index)->state, DONE);
    EXPECT_TRUE(Logged("Kill Door, RUN, "));
    EXPECT_TRUE(Logged("running 0"));
    machine_->SchedulerPass();
    EXPECT_EQ(machine_->GetProcess(index)->state, FREE);
}

TEST_F(ProcessTest, AMissingExtraParameterEndsTheProcess)
{
    CodeBuilder code;
    code.PushInt(0).Op(opcode::PARAM).End();
    AddFunction("Game", "param", code);
    // The status is DONE, as after a normal end; only the log shows the error.
    EXPECT_EQ(Run("Game", "param"), DONE);
    EXPECT_TRUE(Logged("Invalid param index 0"));
    EXPECT_TRUE(Logged("PARAMETER ERROR encountered at addr "));
}

// A record is cleared for each process that takes it, also where its last user's stack reached deeper
// than it ended: a spawn finds all its entries zero.
TEST_F(ProcessTest, ASpawnFindsEveryStackEntryCleared)
{
    // A conditional jump takes its number off without clearing the entry, above the one left below it.
    CodeBuilder deep;
    // Neither 9 nor 11 is zero, so no jump is taken. The depth goes 1, 2, 1, 2, 1, 0: the stack
    // ends empty while its second entry still holds 11.
    deep.PushInt(7)
        .PushInt(9)
        .Op(opcode::JUMP_IF_ZERO)
        .I16(0)
        .PushInt(11)
        .Op(opcode::JUMP_IF_ZERO)
        .I16(0)
        .Op(opcode::POP)
        .End();
    AddFunction("Game", "deep", deep);
    EXPECT_EQ(Run("Game", "deep"), DONE);
    const uint32_t code = AddFunction("Game", "plain", CodeBuilder().End());
    const int16_t index = machine_->SpawnProcess(host_.FindEntity("Game"), code, 0, FUNCTION_CALL, 0, nullptr);
    ASSERT_GE(index, 0);
    const ScriptProcess* process = machine_->GetProcess(index);
    // Read between spawn and execution, so the entries are as the spawn left them.
    for (const StackEntry& entry : process->stack)
    {
        EXPECT_EQ(entry.type, 0);
        EXPECT_EQ(entry.value.block, nullptr);
        EXPECT_EQ(entry.index_count, 0);
        EXPECT_EQ(entry.index_list, nullptr);
    }
    machine_->ExecuteProcess(index);
}
