#include "script_fixture.h"

using Lines = std::vector<std::string>;

TEST_F(ScriptFixture, EntityVariablesAreReadAndWrittenByPath)
{
    host_.SetInt("Game.score", 5);
    host_.SetBool("Game.open", true);
    host_.SetFloat("Game.speed", 1.5f);
    CodeBuilder code;
    const int score = code.Name("Game.score");
    const int open = code.Name("Game.open");
    const int speed = code.Name("Game.speed");
    const int f = code.Name("%d %d %?");
    code.Load(score).PushInt(1).Op(opcode::ADD).Store(score);
    code.Load(score).Load(open).Load(speed).Print(f, 3);
    code.PushInt(2).Store(speed).End();
    AddFunction("Game", "vars", code);
    EXPECT_EQ(Run("Game", "vars"), DONE);
    EXPECT_EQ(Printed(), Lines{"6 1 1.500000"});
    EXPECT_EQ(host_.Find("Game.score")->i, 6);
    EXPECT_FLOAT_EQ(host_.Find("Game.speed")->f, 2.0f);
}

TEST_F(ScriptFixture, ALocalNamedLikeAnEntityVariableHidesIt)
{
    host_.SetInt("Game.score", 5);
    CodeBuilder code;
    const int score = code.Name("Game.score");
    const int f = code.Name("%d");
    code.PushInt(1).Store(score);
    code.Load(score).Print(f, 1).End();
    AddFunction("Game", "hide", code);
    Run("Game", "hide");
    // The first store wrote the entity variable; a read by that name then sees it.
    EXPECT_EQ(host_.Find("Game.score")->i, 1);
    EXPECT_EQ(Printed(), Lines{"1"});
}

TEST_F(ScriptFixture, StoresConvertByTheVariablesType)
{
    CodeBuilder code;
    const int x = code.Name("x");
    const int n = code.Name("n");
    const int id = code.Name("id");
    const int door = code.Name("door");
    const int f = code.Name("%? %?");
    code.PushFloat(0.5f).Store(x).PushInt(2).Store(x);
    code.Op(opcode::NULL_ID).Store(id).PushString(door).Store(id);
    code.Load(x).Load(id).PushString(door).Op(opcode::HASH_NAME).Op(opcode::EQ).Print(f, 2);
    code.PushInt(1).Store(n).PushFloat(2.5f).Store(n).End();
    AddFunction("Game", "convert", code);
    EXPECT_EQ(Run("Game", "convert"), DONE);
    const Lines printed = Printed();
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], "2.000000 1");
    EXPECT_EQ(printed[1], "Invalid type (FLOAT) setting variable n.");
}

TEST_F(ScriptFixture, ArraysAreIndexedAndBounded)
{
    CodeBuilder code;
    const int grid = code.Name("grid");
    const int one = code.Name("one");
    const int f = code.Name("%d %d");
    code.Var(grid).PushInt(3).PushInt(2).Op(opcode::NEW_ARRAY2D);
    code.Var(one).PushInt(1).Op(opcode::NEW_ARRAY);
    // grid[2,1] = 7; one[0] = 9; print grid[2] (j = 0) and grid[2,1]
    code.PushInt(7).PushInt(2).PushInt(1).Op(opcode::PUSH_VAR_INDEXED).I32(2).I32(grid).Op(opcode::ASSIGN);
    code.PushInt(9).PushInt(0).Op(opcode::PUSH_VAR_INDEXED).I32(1).I32(one).Op(opcode::ASSIGN);
    code.PushInt(2).Op(opcode::PUSH_VAR_INDEXED).I32(1).I32(grid).Op(opcode::LOAD);
    code.PushInt(2).PushInt(1).Op(opcode::PUSH_VAR_INDEXED).I32(2).I32(grid).Op(opcode::LOAD);
    code.Print(f, 2);
    code.PushInt(5).Op(opcode::PUSH_VAR_INDEXED).I32(1).I32(one).Op(opcode::LOAD).End();
    AddFunction("Game", "arrays", code);
    EXPECT_EQ(Run("Game", "arrays"), DONE);
    const Lines printed = Printed();
    ASSERT_GE(printed.size(), 2u);
    EXPECT_EQ(printed[0], "0 7");
    EXPECT_EQ(printed[1], "Invalid array index of one.");
}

TEST_F(ScriptFixture, AnArrayWithAFirstDimensionOfOneIsRefused)
{
    CodeBuilder code;
    const int grid = code.Name("grid");
    code.Var(grid).PushInt(1).PushInt(4).Op(opcode::NEW_ARRAY2D).End();
    AddFunction("Game", "refuse", code);
    Run("Game", "refuse");
    EXPECT_TRUE(Logged("Invalid array dimension grid"));
    EXPECT_TRUE(Logged("VARIABLE ERROR encountered at addr "));
}

TEST_F(ScriptFixture, TheHundredAndFirstLocalIsRefused)
{
    CodeBuilder code;
    std::vector<int> names;
    for (int i = 0; i <= LOCAL_CAPACITY; ++i)
        names.push_back(code.Name("v" + std::to_string(i)));
    for (int name : names)
        code.PushInt(1).Store(name);
    code.End();
    AddFunction("Game", "many", code);
    Run("Game", "many");
    EXPECT_TRUE(Logged("Too many local variables"));
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

TEST_F(ScriptFixture, StringLocalsLoadAsReferencesAndJoin)
{
    CodeBuilder code;
    const int s = code.Name("s");
    const int tail = code.Name("-tail");
    const int f = code.Name("%s %d");
    code.PushString(tail).Store(s);
    code.PushString(tail).Var(s).Op(opcode::ADD_ASSIGN).Op(opcode::POP);
    code.Load(s).Load(s).Op(opcode::STRLEN).Print(f, 2).End();
    AddFunction("Game", "text", code);
    EXPECT_EQ(Run("Game", "text"), DONE);
    EXPECT_EQ(Printed(), Lines{"-tail-tail 10"});
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

// A record that a new process takes over comes with other names: what its last user's names were found to
// be among the locals must not hold for the new name table.
TEST_F(ScriptFixture, ANameIndexFindsItsLocalAnewInTheNextProcess)
{
    host_.SetInt("Game.y", 5);
    CodeBuilder first;
    const int x = first.Name("x");
    first.PushInt(7).Store(x).Load(x).Op(opcode::POP).End();
    AddFunction("Game", "first", first);
    CodeBuilder second;
    const int y = second.Name("Game.y");
    const int second_x = second.Name("x");
    const int f = second.Name("%d %d");
    second.PushInt(1).Store(second_x).Load(y).Load(second_x).Print(f, 2).End();
    AddFunction("Game", "second", second);
    EXPECT_EQ(Run("Game", "first"), DONE);
    EXPECT_EQ(Run("Game", "second"), DONE);
    EXPECT_EQ(Printed(), Lines{"5 1"});
}

// A function's first local asks the host whether an entity variable of that name exists; the answer is
// kept only while the host's names stand: once the world has such a variable, the same store writes it.
TEST_F(ScriptFixture, ANameFoundUnboundIsAskedAgainOnceTheHostsNamesChange)
{
    CodeBuilder code;
    const int t = code.Name("t");
    const int f = code.Name("%d");
    code.PushInt(7).Store(t).Load(t).Print(f, 1).End();
    AddFunction("Game", "store", code);
    EXPECT_EQ(Run("Game", "store"), DONE);
    EXPECT_EQ(Run("Game", "store"), DONE);
    EXPECT_EQ(host_.Find("t"), nullptr);
    host_.SetInt("t", 1);
    EXPECT_EQ(Run("Game", "store"), DONE);
    EXPECT_EQ(host_.Find("t")->i, 7);
    EXPECT_EQ(Printed(), (Lines{"7", "7", "7"}));
    EXPECT_EQ(machine_->Memory().BusyCount(), 0u);
}

// A local made by a store of a name index is the one the next loads of that index find, also in the same
// instruction stream where an earlier look-up of the name missed.
TEST_F(ScriptFixture, ALocalMadeByAStoreIsFoundByTheLoadsAfterIt)
{
    CodeBuilder code;
    const int a = code.Name("a");
    const int b = code.Name("b");
    const int f = code.Name("%d %d");
    code.PushInt(2).Store(b).PushInt(1).Store(a).Load(a).Load(b).Print(f, 2);
    code.PushInt(3).Store(a).Load(a).Load(b).Print(f, 2).End();
    AddFunction("Game", "made", code);
    EXPECT_EQ(Run("Game", "made"), DONE);
    EXPECT_EQ(Printed(), (Lines{"1 2", "3 2"}));
}
