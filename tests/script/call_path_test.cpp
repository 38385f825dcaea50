// Function calls as a loop makes them: the same instruction called again and again, its name resolved once
// and the callee's name table copied from the last build, yet every call still reaches the script its name
// names now, and everything a call holds comes from the pool and goes back to it.

#include "script_fixture.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace
{
using Lines = std::vector<std::string>;

// A function that prints one literal text and ends.
CodeBuilder Printer(const std::string& text)
{
    CodeBuilder code;
    const int said = code.Name(text);
    code.Print(said, 0).End();
    return code;
}

// Calls the function named by name index target of code with no arguments, waiting for it.
void CallByName(CodeBuilder& code, int target)
{
    code.PushString(target).Op(opcode::STACK_TO_IDENT).Op(opcode::CALL).I32(0).Op(opcode::POP_PARAMS);
}

class CallPathTest : public ScriptFixture
{
};

TEST_F(CallPathTest, OneCallInstructionReachesEachNameItIsGiven)
{
    AddFunction("Game", "one", Printer("one"));
    AddFunction("Game", "two", Printer("two"));
    // relay(target) calls whatever its parameter names, always from the same instruction.
    CodeBuilder relay;
    const int target = relay.Name("target");
    relay.Var(target)
        .Op(opcode::BIND_PARAMETERS)
        .I32(1)
        .Load(target)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(0)
        .Op(opcode::POP_PARAMS)
        .End();
    AddFunction("Game", "relay", relay);

    CodeBuilder main;
    const int relay_name = main.Name("Game.relay");
    const int one = main.Name("Game.one");
    const int two = main.Name("Game.two");
    for (int name : {one, two, one})
        main.Op(opcode::PUSH_DUMMY)
            .PushString(name)
            .PushString(relay_name)
            .Op(opcode::STACK_TO_IDENT)
            .Op(opcode::CALL)
            .I32(1)
            .Op(opcode::POP_PARAMS)
            .Op(opcode::POP);
    main.End();
    AddFunction("Game", "main", main);
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"one", "two", "one"}));
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

// After the host's names change, a name resolved before is resolved again: here "Box" comes to name another
// entity while the calling code stays as it was.
TEST_F(CallPathTest, ACallFollowsItsNameWhenTheHostsNamesChange)
{
    AddFunction("Box", "f", Printer("first"));
    AddFunction("Spare", "f", Printer("second"));
    CodeBuilder main;
    const int f = main.Name("Box.f");
    CallByName(main, f);
    main.End();
    AddFunction("Game", "main", main);
    EXPECT_EQ(Run("Game", "main"), DONE);
    host_.Rename(host_.FindEntity("Box"), "Gone");
    host_.Rename(host_.FindEntity("Spare"), "Box");
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"first", "second"}));
}

// A spawn copies the name table built for the same code last time only while the code holds the same names:
// the world may give a code variable new bytes.
TEST_F(CallPathTest, ANameTableFollowsTheBytesOfItsCode)
{
    const uint32_t code = AddFunction("Game", "hello", Printer("hello"));
    CodeBuilder main;
    const int hello = main.Name("Game.hello");
    CallByName(main, hello);
    CallByName(main, hello);
    main.End();
    AddFunction("Game", "main", main);
    EXPECT_EQ(Run("Game", "main"), DONE);

    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), code);
    const char* text = "hello";
    const auto at = std::search(bytes.begin(), bytes.end(), text, text + std::strlen(text));
    ASSERT_NE(at, bytes.end());
    *at = 'j';
    EXPECT_EQ(Run("Game", "main"), DONE);
    EXPECT_EQ(Printed(), (Lines{"hello", "hello", "jello", "jello"}));
}

// The header's count of names is part of what a table was built from: an object whose table bytes are those
// of the last one but whose count claims a second name (its entry made of the first name's text, pointing
// far past the object) is checked as any new object is, and refused.
TEST_F(CallPathTest, AKnownNameTableUnderAnotherNameCountIsCheckedAgain)
{
    const uint32_t code = AddFunction("Game", "say", Printer("abcdefgh"));
    EXPECT_EQ(Run("Game", "say"), DONE);
    std::vector<uint8_t>& bytes = host_.Bytes(host_.FindEntity("Game"), code);
    ASSERT_EQ(bytes[12], 1);
    bytes[12] = 2;
    EXPECT_EQ(Run("Game", "say"), -1);
    EXPECT_EQ(Printed(), (Lines{"abcdefgh", "Invalid script object Game.say."}));
}

// A record remembers which local each name index found; the next function to take the record must not
// find its own name index answered from the last one's locals, however high the index.
TEST_F(CallPathTest, ARecordForgetsWhatItsLastProcessFoundByNameIndex)
{
    const auto with_fillers = [](CodeBuilder& code)
    {
        for (int i = 0; i < 200; ++i)
            code.Name("filler" + std::to_string(i));
    };
    CodeBuilder first;
    with_fillers(first);
    const int x = first.Name("x");
    const int shown = first.Name("x %d");
    first.PushInt(5).Store(x).Load(x).Print(shown, 1).End();
    AddFunction("Game", "first", first);

    CodeBuilder second;
    with_fillers(second);
    const int y = second.Name("y");
    const int z = second.Name("z");
    const int read = second.Name("y %d");
    second.PushInt(7).Store(z).Load(y).Print(read, 1).End();
    AddFunction("Game", "second", second);

    EXPECT_EQ(Run("Game", "first"), DONE);
    EXPECT_EQ(Run("Game", "second"), DONE);
    EXPECT_TRUE(Logged("Variable y used before definition"));
    EXPECT_EQ(Printed().front(), "x 5");
    EXPECT_FALSE(Logged("y 7"));
}

// While a called function waits, the pool holds its name table, its sender and its parameters' names, and
// the dumps show them; when the call is over every block is back.
TEST_F(CallPathTest, TheDumpsShowWhatAWaitingCallHolds)
{
    CodeBuilder held;
    const int a = held.Name("param_a");
    const int b = held.Name("param_b");
    held.Var(b).Var(a).Op(opcode::BIND_PARAMETERS).I32(2).Op(opcode::YIELD).End();
    AddFunction("Game", "held", held);
    CodeBuilder main;
    const int name = main.Name("Game.held");
    main.Op(opcode::PUSH_DUMMY)
        .PushInt(3)
        .PushInt(1)
        .PushString(name)
        .Op(opcode::STACK_TO_IDENT)
        .Op(opcode::CALL)
        .I32(2)
        .Op(opcode::POP_PARAMS)
        .Op(opcode::POP)
        .End();
    AddFunction("Game", "main", main);

    int16_t caller = -1;
    EXPECT_EQ(Run("Game", "main", &caller), PS_CALL);
    const uint32_t busy = machine_->Memory().BusyCount();
    EXPECT_GE(machine_->Memory().Peak(), busy);
    machine_->Memory().Dump(0, "While the call waits");
    for (const char* shown : {"\"param_a\"", "\"param_b\"", "\"Game.main\""})
        EXPECT_TRUE(Logged(shown)) << shown;
    machine_->DumpProcessTable(0);
    EXPECT_TRUE(Logged(std::to_string(machine_->GetProcess(caller)->callee) + "     " +
                       std::to_string(caller) + "  PS_CALL   FUNC       Game.held"));

    machine_->SchedulerPass();
    machine_->SchedulerPass();
    EXPECT_EQ(machine_->GetProcess(caller)->state, FREE);
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
    EXPECT_GE(machine_->Memory().Peak(), busy);
}
} // namespace
