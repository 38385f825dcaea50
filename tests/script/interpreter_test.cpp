/*
 * Assembles small bytecode programs with CodeBuilder, runs them as script processes and checks
 * what they print, log and return. A test takes name indexes from Name, chains instructions,
 * registers the result with AddFunction under an entity and a function name, and starts it with
 * Run. Run gives DONE when the process has ended, also when an error ended it, PS_CTXSW when it
 * stopped but can go on, and -1 when no process could be started. Output gathers over the runs of
 * one test, so a test that runs several programs reads the lines of all of them together.
 */
#include "script_fixture.h"

#include "engine/script/instructions/opcode_table.h"

#include <cstring>

using Lines = std::vector<std::string>;

TEST_F(ScriptFixture, ArithmeticFollowsTheOperandTypes)
{
    CodeBuilder code;
    const int f = code.Name("%?");
    const int a = code.Name("a");
    const int b = code.Name("b");
    // The second argument of Print is how many stack values the format takes. An INT and a FLOAT
    // add up to a FLOAT, 1 + 2.5 = 3.5, which %? shows with six decimals.
    code.PushInt(1).PushFloat(2.5f).Op(opcode::ADD).Print(f, 1);
    // Two INTs divide as integers: 7 / 2 drops the fraction and gives 3.
    code.PushInt(7).PushInt(2).Op(opcode::DIV).Print(f, 1);
    // The remainder takes the sign of the dividend, so -7 % 2 is -1 and not 1.
    code.PushInt(-7).PushInt(2).Op(opcode::MOD).Print(f, 1);
    code.PushString(a).PushString(b).Op(opcode::ADD).Print(f, 1);
    code.PushString(a).PushString(a).Op(opcode::EQ).Print(f, 1);
    code.PushString(a).PushString(b).Op(opcode::LT).Print(f, 1);
    // A FLOAT divisor of zero gives inf and the process goes on; an INT zero ends it, as
    // DivisionByIntegerZeroEndsTheProcess shows.
    code.PushFloat(5.0f).PushFloat(0.0f).Op(opcode::DIV).Print(f, 1);
    code.End();
    AddFunction("Game", "math", code);
    EXPECT_EQ(Run("Game", "math"), DONE);
    EXPECT_EQ(Printed(), (Lines{"3.500000", "3", "-1", "ab", "1", "1", "inf"}));
}

TEST_F(ScriptFixture, ResourceIdsCompareWithTheHashOfAText)
{
    CodeBuilder code;
    const int f = code.Name("%? %?");
    const int door = code.Name("door");
    // The hash is the left operand and the plain text the right one. This comparison's result
    // stays on the stack under the next one, so Print finds both: 1 for EQ, then 0 for NE.
    code.PushString(door).Op(opcode::HASH_NAME).PushString(door).Op(opcode::EQ);
    code.PushString(door).Op(opcode::HASH_NAME).PushString(door).Op(opcode::NE);
    code.Print(f, 2).End();
    AddFunction("Game", "ids", code);
    Run("Game", "ids");
    EXPECT_EQ(Printed(), Lines{"1 0"});
}

TEST_F(ScriptFixture, DivisionByIntegerZeroEndsTheProcess)
{
    // The type of the divisor decides: an INT zero ends the process even under a FLOAT dividend,
    // where the division could have given inf.
    for (const bool float_dividend : {false, true})
    {
        CodeBuilder code;
        const int f = code.Name("never");
        if (float_dividend)
            code.PushFloat(5.0f);
        else
            code.PushInt(5);
        // The format has no conversions, so Print takes 0 values. Its text would show up among the
        // printed lines if the process ran on past the division.
        code.PushInt(0).Op(opcode::DIV).Print(f, 0).End();
        AddFunction("Game", float_dividend ? "fdiv" : "idiv", code);
        EXPECT_EQ(Run("Game", float_dividend ? "fdiv" : "idiv"), DONE);
    }
    const Lines printed = Printed();
    // Two lines for each of the two runs, and no "never" among them. Indexes 0 and 1 belong to
    // idiv, 2 and 3 to fdiv.
    ASSERT_EQ(printed.size(), 4u);
    EXPECT_EQ(printed[0], "division by zero.");
    // rfind with position 0 can only match at the start, so this is a prefix test that leaves the
    // address open.
    EXPECT_EQ(printed[1].rfind("DIVISION ERROR encountered at addr ", 0), 0u);
    EXPECT_NE(printed[1].find(" in object 'Game.idiv'"), std::string::npos);
    EXPECT_NE(printed[3].find(" in object 'Game.fdiv'"), std::string::npos);
}

TEST_F(ScriptFixture, LoopsWithLocalsAddUp)
{
    // sum = 0; i = 1; while (i <= 10) { sum += i; i++; } print sum
    CodeBuilder code;
    const int sum = code.Name("sum");
    const int i = code.Name("i");
    const int f = code.Name("sum=%d");
    code.PushInt(0).Store(sum).PushInt(1).Store(i);
    // The loop's condition starts here, and JumpBack returns to it. The exit is a forward jump
    // whose target is not known yet, so Jump returns its place and Land fills it in after the
    // body.
    const size_t top = code.Here();
    code.Load(i).PushInt(10).Op(opcode::LE);
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    // Load pushes the value of i, Var pushes sum itself as the target. The assignment leaves its
    // result on the stack, and without the POP every turn would leave one more entry behind.
    code.Load(i).Var(sum).Op(opcode::ADD_ASSIGN).Op(opcode::POP);
    code.Var(i).Op(opcode::POST_INC).Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    // The condition fails first at i = 11, when sum holds 1 + 2 + ... + 10 = 55.
    code.Load(sum).Print(f, 1).End();
    AddFunction("Game", "loop", code);
    Run("Game", "loop");
    EXPECT_EQ(Printed(), Lines{"sum=55"});
}

TEST_F(ScriptFixture, FunctionCallsPassArgumentsAndReturnAResult)
{
    CodeBuilder add;
    const int a = add.Name("a");
    const int b = add.Name("b");
    const int extra = add.Name("%d received, third %d");
    // Parameters are pushed last first, so a is on top and gets the first argument; the operand 2
    // is how many are bound.
    add.Var(b).Var(a).Op(opcode::BIND_PARAMETERS).I32(2);
    // PARAM counts from zero: index 2 is the third argument, 40, which has no parameter name of
    // its own. PARAM_COUNT gives the 3 arguments passed, not the 2 bound.
    add.Op(opcode::PARAM_COUNT).PushInt(2).Op(opcode::PARAM).Print(extra, 2);
    // The value left on the stack at the end is the function's result, here 2 + 3 = 5.
    add.Load(a).Load(b).Op(opcode::ADD).End();
    AddFunction("Game", "add", add);

    CodeBuilder caller;
    const int name = caller.Name("Game.add");
    const int r = caller.Name("r");
    const int f = caller.Name("result %d");
    // The dummy holds a place for the result beneath the arguments. The text on top becomes the
    // identifier to call, the operand 3 is the argument count, and POP_PARAMS clears the arguments
    // so that the result is left on top for Store.
    caller.Op(opcode::PUSH_DUMMY)
        .PushInt(2)
        .PushInt(3)
        .PushInt(40)
        .PushString(name)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(3)
        .Op(opcode::POP_PARAMS);
    caller.Store(r).Load(r).Print(f, 1).End();
    AddFunction("Game", "main", caller);
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"3 received, third 40", "result 5"}));
    // Once both functions have ended, no block of script memory may still be held.
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

TEST_F(ScriptFixture, InvalidOpcodeWritesTwoLines)
{
    const uint8_t invalid = ByteNoInstructionHas();
    ASSERT_NE(invalid, 0);
    CodeBuilder code;
    code.PushInt(1).Op(opcode::POP).Byte(invalid).End();
    AddFunction("Game", "bad", code);
    EXPECT_EQ(Run("Game", "bad"), DONE);
    // The address of the invalid byte: PushInt takes 5 bytes (the opcode and a 32-bit operand) and
    // POP takes 1. An empty builder gives the right start because this program has no names
    // either.
    const uint32_t ip = CodeBuilder().CodeStart() + 6;
    char expected[96];
    std::snprintf(expected, sizeof(expected), "INVALID OPCODE encountered at addr %04x in object 'Game.bad'", ip);
    char invalid_line[96];
    std::snprintf(invalid_line, sizeof(invalid_line), "Invalid opcode (%d) encountered in object Game.bad",
                  invalid);
    EXPECT_EQ(Printed(), (Lines{invalid_line, expected}));
}

// The machine holds only its own instructions: in a machine made without the commands, a command (print) is
// an invalid opcode that ends the process; once they are installed it runs.
TEST_F(ScriptFixture, CommandsRunOnlyOnceInstalled)
{
    CodeBuilder code;
    const int f = code.Name("said %d");
    code.PushInt(7).Print(f, 1).End();
    AddFunction("Game", "say", code);
    uint32_t value = 0;
    const EntityHandle game = host_.ResolveCodeName("Game.say", &value);
    // A second machine on the same host, so the function registered above can be spawned on it
    // while the fixture's own machine stays as it is.
    ScriptMachine bare(host_);
    // Each call spawns a new process, since the one before has ended. A negative index means that
    // none was made and must not reach ExecuteProcess.
    const auto run = [&] {
        const int16_t index = bare.SpawnProcess(game, value, 0, FUNCTION_CALL, 0, nullptr);
        return index < 0 ? -1 : bare.ExecuteProcess(index);
    };
    EXPECT_EQ(run(), DONE);
    char expected[96];
    // Print's opcode follows two pushes of 5 bytes each, the value 7 and the format's name index,
    // hence 10.
    std::snprintf(expected, sizeof(expected), "INVALID OPCODE encountered at addr %04x in object 'Game.say'",
                  code.CodeStart() + 10);
    const Lines printed = Printed();
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(Lines(printed.begin(), printed.begin() + 2),
              (Lines{"Invalid opcode (101) encountered in object Game.say", expected}));
    InstallScriptCommands(bare);
    EXPECT_EQ(run(), DONE);
    // The lines of the failed run are still there, so only the last one belongs to this run.
    EXPECT_EQ(Printed().back(), "said 7");
}

TEST_F(ScriptFixture, MalformedCodeEndsTheProcessWithoutRunningOn)
{
    struct Case
    {
        const char* what;
        CodeBuilder code;
    };
    // Each program breaks one rule: a jump 2000 bytes on in a program of a few bytes, a 32-bit
    // operand with only 16 bits present, code without an end, name index 5 where no name exists,
    // and a handler instruction inside a function.
    CodeBuilder jump_out;
    jump_out.Op(opcode::JUMP).I16(2000);
    CodeBuilder cut_operand;
    cut_operand.Op(opcode::PUSH_INT32).I16(1);
    CodeBuilder falls_off;
    falls_off.PushInt(1).Op(opcode::POP);
    CodeBuilder bad_name;
    bad_name.Op(opcode::PUSH_STRING).U32(5).End();
    CodeBuilder handler_definition;
    handler_definition.Op(opcode::HANDLER_USE).I16(0).End();
    const Case cases[] = {{"jump past the end", jump_out},
                          {"cut operand", cut_operand},
                          {"no end opcode", falls_off},
                          {"name index past the table", bad_name},
                          {"handler definition in a function", handler_definition}};
    int n = 0;
    for (const Case& c : cases)
    {
        const std::string name = "f" + std::to_string(n++);
        AddFunction("Game", name, c.code);
        EXPECT_EQ(Run("Game", name), DONE) << c.what;
        EXPECT_TRUE(Logged("encountered at addr ")) << c.what;
    }
    int errors = 0;
    for (const std::string& line : LogLines())
        errors += line.find(" encountered at addr ") != std::string::npos;
    // Five programs and five error lines over all runs: a process that went on after its error
    // could add more.
    EXPECT_EQ(errors, 5);
    EXPECT_TRUE(Logged("Handler definition in handler or function"));
}

TEST_F(ScriptFixture, AnObjectWhoseNamesLeaveItIsRefused)
{
    CodeBuilder code;
    code.Name("x");
    code.End();
    std::vector<uint8_t> bytes = code.Build();
    const uint16_t offset = 0x7FFF;
    // Overwrites a 16-bit offset in the built object with 32767, far past the end of an object
    // this small. It is refused before a process exists, so Run gives -1 and not DONE.
    std::memcpy(&bytes[18], &offset, 2);
    const EntityHandle entity = host_.AddEntity("Game");
    host_.AddCode(entity, "broken", bytes);
    EXPECT_EQ(Run("Game", "broken"), -1);
    EXPECT_TRUE(Logged("Invalid script object Game.broken."));
}

TEST_F(ScriptFixture, F12StopsTheInterpreterAndThePassReportsIt)
{
    CodeBuilder code;
    // The loop never yields or ends, so only the F12 check inside the interpreter can bring Run
    // back. The process is still alive then, hence PS_CTXSW.
    const size_t top = code.Here();
    code.PushInt(1).Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    AddFunction("Game", "spin", code);
    host_.f12_down = true;
    EXPECT_EQ(Run("Game", "spin"), PS_CTXSW);
    EXPECT_TRUE(machine_->IsInterpreterStopped());
    EXPECT_TRUE(Logged("toggle"));
    EXPECT_TRUE(Logged("  ID Caller State     Handler    Name/Sender"));
    machine_->InterpreterPass();
    EXPECT_TRUE(Logged("Interpreter stopped."));
    // The spinning process would never yield once the interpreter runs again.
    machine_->ResetProcessTable();
    // The key is released and the stop lifted before the pass, which then finds the interpreter
    // running and logs the change.
    host_.f12_down = false;
    machine_->SetInterpreterStopped(false);
    machine_->InterpreterPass();
    EXPECT_TRUE(Logged("Interpreter running."));
}

TEST_F(ScriptFixture, WaitsCountFramesAndTime)
{
    CodeBuilder code;
    const int f = code.Name("after %d");
    code.PushInt(3).Op(opcode::WAIT_FRAMES).PushInt(1).Print(f, 1);
    code.PushInt(100).Op(opcode::WAIT_TIME).PushInt(2).Print(f, 1).End();
    AddFunction("Game", "wait", code);
    int16_t index = -1;
    EXPECT_EQ(Run("Game", "wait", &index), PS_CTXSW);
    // A wait of 3 frames holds through three more executions after the one that began it; the
    // fourth goes on, prints "after 1" and stops again at the time wait.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(machine_->ExecuteProcess(index), PS_CTXSW);
    EXPECT_TRUE(Printed().empty());
    EXPECT_EQ(machine_->ExecuteProcess(index), PS_CTXSW);
    EXPECT_EQ(Printed(), Lines{"after 1"});
    // The time wait of 100 began at game time 0: at 99 it still holds, at exactly 100 it is over.
    host_.game_time = 99;
    EXPECT_EQ(machine_->ExecuteProcess(index), PS_CTXSW);
    host_.game_time = 100;
    EXPECT_EQ(machine_->ExecuteProcess(index), DONE);
    EXPECT_EQ(Printed(), (Lines{"after 1", "after 2"}));
}

TEST_F(ScriptFixture, FormatChecksEachValueAgainstItsConversion)
{
    struct Case
    {
        const char* format;
        bool use_float;
        const char* expected;
    };
    // The value is always 1, as a FLOAT or an INT. A conversion of the wrong type, %n and a width
    // taken from the arguments (*) each give an error text, while an l modifier and %% are
    // accepted.
    const Case cases[] = {
        {"%5.2f", true, " 1.00"},
        {"%d", true, "format text error: int argument expected"},
        {"%n%d", false, "format text error: bad format specification"},
        {"%*d", false, "format text error: bad format specification"},
        {"%ld and 100%%", false, "1 and 100%"},
    };
    int n = 0;
    for (const Case& c : cases)
    {
        CodeBuilder code;
        const int f = code.Name(c.format);
        if (c.use_float)
            code.PushFloat(1.0f);
        else
            code.PushInt(1);
        code.Print(f, 1).End();
        const std::string name = "f" + std::to_string(n++);
        AddFunction("Game", name, code);
        Run("Game", name);
        EXPECT_TRUE(Logged(c.expected)) << c.format;
    }
}

// Each parameter is read back under its own name, in every call of a function (the record it runs in is
// taken again by the next call).
TEST_F(ScriptFixture, ParametersAreReadUnderTheirOwnNamesInEveryCall)
{
    CodeBuilder show;
    const int n = show.Name("n");
    const int s = show.Name("s");
    const int m = show.Name("m");
    const int f = show.Name("%d %s %d");
    // Pushed last first, so that n, on top, gets the first argument, s the second and m the third.
    show.Var(m).Var(s).Var(n).Op(opcode::BIND_PARAMETERS).I32(3);
    show.Load(n).Load(s).Load(m).Print(f, 3).End();
    AddFunction("Game", "show", show);

    CodeBuilder caller;
    const int name = caller.Name("Game.show");
    const int first = caller.Name("first");
    const int second = caller.Name("second");
    // show leaves no value, so the place reserved by PUSH_DUMMY is still on the stack after
    // POP_PARAMS, and the closing POP removes it.
    caller.Op(opcode::PUSH_DUMMY)
        .PushInt(1)
        .PushString(first)
        .PushInt(2)
        .PushString(name)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(3)
        .Op(opcode::POP_PARAMS)
        .Op(opcode::POP);
    // Every argument differs from the first call's, so a value left over from that call would show
    // in the second line.
    caller.Op(opcode::PUSH_DUMMY)
        .PushInt(7)
        .PushString(second)
        .PushInt(-3)
        .PushString(name)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(3)
        .Op(opcode::POP_PARAMS)
        .Op(opcode::POP);
    caller.End();
    AddFunction("Game", "main", caller);
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"1 first 2", "7 second -3"}));
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}
