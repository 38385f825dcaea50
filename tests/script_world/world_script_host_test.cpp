/*
 * Runs small bytecode programs through a script machine joined to a world, and checks the script
 * log, the entities' variables and the result of the run. A test adds an entity, gives it
 * variables and code, then runs the code by its path and reads back what it left. World, host and
 * machine are built in that order, since each is handed the one before.
 */
#include "engine/script/commands/script_commands.h"
#include "engine/script/machine/script_machine.h"
#include "engine/script/shell/world_script_host.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "script/code_builder.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{

class WorldScriptHostTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // The lambda reads the member at each call, so a test can set f12_ after SetUp and the
        // host sees it.
        host_ = std::make_unique<WorldScriptHost>(*world_, [this] { return f12_; });
        machine_ = std::make_unique<ScriptMachine>(*host_);
        InstallScriptCommands(*machine_);
    }
    void TearDown() override
    {
        // Reverse of the building order: the machine was given a reference to the host, and the
        // host one to the world.
        machine_.reset();
        host_.reset();
        WorldFixture::TearDown();
    }

    // Resolves the path to an entity and a code value, spawns a process on them and returns what
    // executing it gives. The result of the lookup is not checked, so the name must be that of a
    // code object already added.
    int Run(const char* name)
    {
        uint32_t code = 0;
        const EntityHandle entity = host_->ResolveCodeName(name, &code);
        return machine_->ExecuteProcess(machine_->SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr));
    }
    std::vector<std::string> ScriptLines() { return LogLines("Script.log"); }

    bool f12_ = false;
    std::unique_ptr<WorldScriptHost> host_;
    std::unique_ptr<ScriptMachine> machine_;
};

TEST_F(WorldScriptHostTest, ScriptsReadAndWriteEntityVariables)
{
    Entity* game = world_->GetRoot()->AddChild("Game");
    const int32_t five = 5;
    const uint8_t open = 1;
    const float speed = 1.5f;
    const EngineString title("Hall");
    game->AddAttribute("score", VARIABLE_INTEGER, &five, 0);
    game->AddAttribute("open", VARIABLE_BOOLEAN, &open, 0);
    game->AddAttribute("speed", VARIABLE_FLOAT, &speed, 0);
    game->AddAttribute("title", VARIABLE_STRING, &title, 0);

    CodeBuilder code;
    const int score = code.Name("Game.score");
    const int open_name = code.Name("Game.open");
    const int speed_name = code.Name("Game.speed");
    const int title_name = code.Name("Game.title");
    const int f = code.Name("%d %d %? %s");
    const int renamed = code.Name("Lobby");
    code.Load(score).PushInt(1).Op(opcode::ADD).Store(score);
    // The four values are loaded in the order of the format's fields; %? prints the float as
    // 1.500000.
    code.Load(score).Load(open_name).Load(speed_name).Load(title_name).Print(f, 4);
    // An integer stored into a float variable is converted: speed reads back as 3.0 below.
    code.PushInt(3).Store(speed_name).PushString(renamed).Store(title_name);
    code.PushFloat(2.0f).Store(score).End();
    AddScriptCode(game, "calc", code.Build());

    EXPECT_EQ(Run("Game.calc"), DONE);
    const std::vector<std::string> lines = ScriptLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "6 1 1.500000 Hall");
    // An integer variable takes no FLOAT: the last store is refused.
    EXPECT_EQ(lines[1], "Invalid type (FLOAT) setting variable Game.score.");

    int32_t score_value = 0;
    game->GetValue(game->FindVariableCode("score", 0), &score_value);
    // 5 + 1 = 6, still there after the refused store of 2.0.
    EXPECT_EQ(score_value, 6);
    float speed_value = 0.0f;
    game->GetValue(game->FindVariableCode("speed", 0), &speed_value);
    EXPECT_FLOAT_EQ(speed_value, 3.0f);
    EngineString title_value;
    game->GetValue(game->FindVariableCode("title", 0), &title_value);
    EXPECT_STREQ(title_value.CStr(), "Lobby");
}

TEST_F(WorldScriptHostTest, CodeObjectsAreFoundByPathAndBoundedByTheirBlock)
{
    Entity* game = world_->GetRoot()->AddChild("Game");
    CodeBuilder code;
    const int f = code.Name("ran");
    code.Print(f, 0).End();
    AddScriptCode(game, "f", code.Build());
    const int32_t number = 1;
    game->AddAttribute("n", VARIABLE_INTEGER, &number, 0);

    uint32_t value = 0;
    EXPECT_EQ(host_->ResolveCodeName("Game.f", &value), game->GetHandle());
    // Uses the value set by the lookup just above, so it has to come before the next lookup that
    // is handed the same variable.
    EXPECT_EQ(host_->CodeVariableName(game->GetHandle(), value), "f");
    // The variable exists but holds an integer, not code, so the lookup gives 0 just as for a
    // missing name.
    EXPECT_EQ(host_->ResolveCodeName("Game.n", &value), 0u);
    EXPECT_EQ(host_->ResolveCodeName("Game.missing", &value), 0u);
    // The entity has no "_main": a bare path names no object.
    EXPECT_EQ(host_->ResolveCodeName("Game", &value), 0u);
    EXPECT_EQ(Run("Game.f"), DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"ran"});
}

TEST_F(WorldScriptHostTest, F12ComesFromTheKeySource)
{
    Entity* game = world_->GetRoot()->AddChild("Game");
    CodeBuilder code;
    const size_t top = code.Here();
    // Each push is popped again, so the endless loop keeps the stack level.
    code.PushInt(1).Op(opcode::POP);
    code.JumpBack(opcode::JUMP, top);
    AddScriptCode(game, "spin", code.Build());
    f12_ = true;
    // The loop has no exit of its own: the run comes back with PS_CTXSW instead of DONE because
    // the key source answers true.
    EXPECT_EQ(Run("Game.spin"), PS_CTXSW);
    EXPECT_TRUE(machine_->IsInterpreterStopped());
    machine_->ResetProcessTable();
}

} // namespace

TEST_F(WorldScriptHostTest, AReadKeptAtItsInstructionFollowsWritesAndRecordEdits)
{
    Entity* game = world_->GetRoot()->AddChild("Game");
    const int32_t two = 2;
    game->AddAttribute("score", VARIABLE_INTEGER, &two, 0);
    CodeBuilder code;
    const int score = code.Name("Game.score");
    const int f = code.Name("%?");
    // Three times: the score printed, then doubled through the shell. Each read sees the write before it.
    const size_t top = code.Here();
    code.Load(score).Print(f, 1).Load(score).Load(score).Op(opcode::ADD).Store(score);
    code.Load(score).PushInt(20).Op(opcode::LT);
    // The target is not known yet; Land fills it in once the loop's body is complete.
    const size_t exit = code.Jump(opcode::JUMP_IF_ZERO);
    code.JumpBack(opcode::JUMP, top);
    code.Land(exit);
    code.End();
    AddScriptCode(game, "grow", code.Build());
    EXPECT_EQ(Run("Game.grow"), DONE);
    // The variable made again with another type: what the name resolves to has changed with the record.
    game->RemoveAttribute(game->FindVariableCode("score", 0));
    const float half = 1.5f;
    game->AddAttribute("score", VARIABLE_FLOAT, &half, 0);
    EXPECT_EQ(Run("Game.grow"), DONE);
    // The loop goes on while the doubled score is below 20: 2, 4, 8 and 16 are printed and 32 ends
    // it; from 1.5 the last one printed is 12 and 24 ends it.
    const std::vector<std::string> expected = {"2",        "4",        "8",        "16",
                                               "1.500000", "3.000000", "6.000000", "12.000000"};
    EXPECT_EQ(ScriptLines(), expected);
}

TEST_F(WorldScriptHostTest, AProcessIsNamedAfterTheVariableItsCodeIsFoundAtNow)
{
    // A code variable is addressed by its place in the record: removing the one before it moves the second
    // function to where the first was, and its process must take the second's name, not the first's. Each
    // function fails a store, and the error names its object.
    Entity* game = world_->GetRoot()->AddChild("Game");
    const EngineString nothing("");
    game->AddAttribute("text", VARIABLE_STRING, &nothing, 0);
    for (const char* function : {"first", "second"})
    {
        CodeBuilder code;
        // An integer does not go into a string variable, so each run logs one error.
        code.PushInt(1).Store(code.Name("Game.text")).End();
        AddScriptCode(game, function, code.Build());
    }
    Run("Game.first");
    Run("Game.second");
    game->RemoveAttribute(game->FindVariableCode("first", 0));
    // The name now resolves to the place that "first" had when it ran.
    Run("Game.second");
    std::vector<std::string> objects;
    for (const std::string& line : ScriptLines())
        if (line.find(" in object ") != std::string::npos)
            objects.push_back(line.substr(line.find(" in object ") + 11));
    EXPECT_EQ(objects, (std::vector<std::string>{"'Game.first'", "'Game.second'", "'Game.second'"}));
}
