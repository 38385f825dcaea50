// The game commands: new games with their persistent variables, the world's reset, save numbers, node file
// names and the process dump, run by scripts of small builds.

#include "engine/script/commands/save_number.h"
#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <filesystem>

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::Not;

namespace
{

class GameCommandsTest : public GameShellFixture
{
  protected:
    // A build of a hero whose values the commands change, and a _Sys with the functions given.
    bool LoadGame(const std::string& sys_scripts)
    {
        return LoadBuild(R"(<Root>
  <Component name="Root"/>
  <Entity name="_Sys">
    <Variable name="persistent_vars" type="array_string">
      <Variable name="a" type="string" value="Hero.money"/>
      <Variable name="b" type="string" value=""/>
      <Variable name="c" type="string" value="Hero.pos"/>
      <Variable name="d" type="string" value="Hero.spin"/>
      <Variable name="e" type="string" value="Hero.title"/>
      <Variable name="f" type="string" value="Nobody.money"/>
      <Variable name="g" type="string" value="Hero.brave"/>
    </Variable>
    )" + sys_scripts + R"(
  </Entity>
  <Entity name="Hero">
    <Variable name="money" type="integer" value="1"/>
    <Variable name="hp" type="integer" value="10"/>
    <Variable name="pos" type="vector3" value="1 2 3"/>
    <Variable name="spin" type="vector4" value="1 1 1 1"/>
    <Variable name="title" type="string" value="nobody"/>
    <Variable name="brave" type="boolean" value="false"/>
  </Entity>
</Root>
)");
    }
    // Changes every value of the hero from its initial one.
    void ChangeHero()
    {
        Entity* hero = world_->FindEntityByPath("Hero");
        const int32_t money = 50;
        const int32_t hp = 3;
        const float pos[3] = {7, 8, 9};
        const float spin[4] = {2, 2, 2, 2};
        const EngineString title("knight");
        const uint8_t brave = 1;
        hero->SetValue(hero->FindVariableCode("money", 0), &money);
        hero->SetValue(hero->FindVariableCode("hp", 0), &hp);
        hero->SetValue(hero->FindVariableCode("pos", 0), pos);
        hero->SetValue(hero->FindVariableCode("spin", 0), spin);
        hero->SetValue(hero->FindVariableCode("title", 0), &title);
        hero->SetValue(hero->FindVariableCode("brave", 0), &brave);
    }
    template <typename T> T Hero(const char* name)
    {
        Entity* hero = world_->FindEntityByPath("Hero");
        T value{};
        hero->GetValue(hero->FindVariableCode(name, 0), &value);
        return value;
    }
    void Run(const char* function)
    {
        Entity* sys = world_->FindEntityByPath("_Sys");
        ASSERT_NE(sys, nullptr);
        shell_->RunFunction(sys->GetHandle(), sys->FindVariableCode(function, 0), nullptr);
    }
};

const char* const NEW_GAME = "new_game\nend\n";

TEST_F(GameCommandsTest, ANewGameResetsTheWorldButKeepsThePersistentVariables)
{
    ASSERT_TRUE(LoadGame(ScriptElement("go", NEW_GAME) + ScriptElement("new_game_after", Printing("after"))));
    world_->Play(false);
    ChangeHero();
    NewLines();
    Run("go");
    // The empty element is skipped silently; a vector4 cannot be kept; a missing entity is not found.
    EXPECT_THAT(NewLines(), ElementsAre("Unsupported type of persistent variable (Hero.spin)",
                                        "Persistent variable (Nobody.money) not found", "------------------",
                                        "Command: new_game.", "------------------", "after"));
    EXPECT_EQ(Hero<int32_t>("money"), 50);
    EXPECT_EQ(Hero<int32_t>("hp"), 10);
    float pos[3] = {};
    world_->FindEntityByPath("Hero")->GetValue(world_->FindEntityByPath("Hero")->FindVariableCode("pos", 0), pos);
    EXPECT_EQ(pos[2], 9.0f);
    float spin[4] = {};
    world_->FindEntityByPath("Hero")->GetValue(world_->FindEntityByPath("Hero")->FindVariableCode("spin", 0), spin);
    EXPECT_EQ(spin[0], 1.0f);
    EXPECT_STREQ(Hero<EngineString>("title").CStr(), "knight");
    EXPECT_EQ(Hero<uint8_t>("brave"), 1);
    EXPECT_TRUE(world_->IsRunning());
}

TEST_F(GameCommandsTest, ANewGameWhoseFirstFunctionQuitsStopsBeforeTheReset)
{
    ASSERT_TRUE(LoadGame(ScriptElement("go", NEW_GAME) + ScriptElement("new_game_before", "quit\nend\n") +
                         ScriptElement("new_game_after", Printing("after"))));
    world_->Play(false);
    NewLines();
    Run("go");
    const std::vector<std::string> lines = NewLines();
    EXPECT_THAT(lines, Not(Contains("Command: new_game.")));
    EXPECT_THAT(lines, Not(Contains("after")));
    EXPECT_THAT(lines, Not(Contains("Unsupported type of persistent variable (Hero.spin)")));
    EXPECT_FALSE(world_->IsRunning());
}

TEST_F(GameCommandsTest, ResetWorldGivesEveryValueItsInitialCopyBack)
{
    ASSERT_TRUE(LoadGame(ScriptElement("reset", ".name hero \"Hero\"\npush_var8 hero\nreset_world\nend\n")));
    world_->Play(false);
    ChangeHero();
    Run("reset");
    EXPECT_EQ(Hero<int32_t>("money"), 1);
    EXPECT_EQ(Hero<int32_t>("hp"), 10);
    EXPECT_STREQ(Hero<EngineString>("title").CStr(), "nobody");
}

// Node files may sit in folders below the saves folder; a name that climbs out of it is refused.
TEST_F(GameCommandsTest, NodeFilesTakeNamesBelowTheSavesFolder)
{
    const char* save = ".literal file \"%s\"\n.name hero \"Hero\"\npush_string file\npush_var8 hero\nsave_node\nend\n";
    const char* load = ".literal file \"%s\"\npush_string file\nload_node\nend\n";
    char source[256];
    std::string scripts;
    std::snprintf(source, sizeof(source), save, "rooms\\\\..\\\\..\\\\Engine.config");
    scripts += ScriptElement("save_up", source);
    std::snprintf(source, sizeof(source), load, "../Engine.config");
    scripts += ScriptElement("load_up", source);
    std::snprintf(source, sizeof(source), save, "rooms\\\\hero.node");
    scripts += ScriptElement("save_in_folder", source);
    std::snprintf(source, sizeof(source), load, "rooms/hero.node");
    scripts += ScriptElement("load_in_folder", source);
    scripts += ScriptElement("save_nobody", ".literal file \"x.node\"\n.name who \"Nobody\"\npush_string file\n"
                                            "push_var8 who\nsave_node\nend\n");
    ASSERT_TRUE(LoadGame(scripts));
    world_->Play(false);
    std::filesystem::create_directories("saves/rooms");
    NewLines();
    Run("save_up");
    Run("load_up");
    Run("save_in_folder");
    Run("save_nobody");
    EXPECT_THAT(NewLines(), ElementsAre("Invalid node file name (rooms\\..\\..\\Engine.config) in save_node",
                                        "Invalid node file name (../Engine.config) in load_node",
                                        "Unknown node (Nobody) in save_node"));
    EXPECT_TRUE(std::filesystem::is_regular_file("saves/rooms/hero.node"));
    ChangeHero();
    Run("load_in_folder");
    EXPECT_EQ(Hero<int32_t>("hp"), 10);
}

TEST(SaveNumber, ReadsTheNumberAfterSaveInTheFileName)
{
    struct Case
    {
        const char* path;
        int32_t number;
    };
    for (const Case& c : {Case{"C:\\game\\saves\\Save0012.egs", 12}, Case{"saves/Save0003.egs", 3},
                          Case{"Save12345.egs", 1234}, Case{"Save7", 7}, Case{"Game0001.egs", -1},
                          Case{"Savex.egs", -1}, Case{"saves\\", -1}, Case{"", -1}})
        EXPECT_EQ(SaveNumberOfPath(c.path), c.number) << c.path;
    EXPECT_EQ(SaveNumberOfPath(nullptr), -1);
}

TEST_F(GameCommandsTest, DumpProcessesListsTheTableAndTheMemory)
{
    ASSERT_TRUE(LoadGame(ScriptElement("dump", "dump_processes\nend\n")));
    world_->Play(false);
    NewLines();
    Run("dump");
    const std::vector<std::string> lines = NewLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "  ID Caller State     Handler    Name/Sender");
    EXPECT_EQ(lines[1].rfind("   0    -1  ACTIVE    FUNC       _Sys.dump", 0), 0u) << lines[1];
}

} // namespace

namespace
{

const char* const LIST_SAVES = R"(
    .literal f "%d %d %d"
    push_int8 -1
    push_int8 5
    list_saves
    push_int8 0
    save_number
    push_int8 4
    save_number
    push_string f
    print 4
    end
)";

TEST_F(GameCommandsTest, ListingTheLastSavesCountsThemAllAndNumbersTheSlots)
{
    ASSERT_TRUE(LoadGame(
        ScriptElement("save", "push_int8 -1\nsave_game 1\nend\n") + ScriptElement("list", LIST_SAVES) +
        ScriptElement("title", ".literal t \"Cellar\"\n.literal f \"%d %s\"\npush_int8 -1\n"
                               "push_string t\nsave_game 2\npush_int8 -1\npush_int8 1\nlist_saves\n"
                               "push_int8 0\nsave_title\npush_string f\nprint 3\nend\n")));
    std::filesystem::create_directory("saves");
    world_->Play(false);
    for (int i = 0; i < 3; ++i)
        Run("save");
    NewLines();
    Run("list");
    // Three saves: the window from the end starts at 0; slot 4 does not exist.
    EXPECT_THAT(NewLines(), ElementsAre("3 0 -1"));
    for (int i = 3; i < 12; ++i)
        Run("save");
    Run("list");
    // Twelve saves: slots 7 to 11 are listed.
    EXPECT_THAT(NewLines(), ElementsAre("12 7 11"));
    // The thirteenth is Save0012.egs, with its title.
    Run("title");
    Run("list");
    EXPECT_THAT(NewLines(), ElementsAre("13 Cellar", "13 8 12"));
}

// The save and load commands leave the stack as they found it (the scripts print the 7 they pushed before
// the command); a save or a load that does not happen writes an engine log line that says why.
const char* const SAVE_SCRIPTS_SAVE =
    ".literal f \"after save %d\"\npush_int8 7\npush_int8 -1\nsave_game 1\npush_string f\nprint 2\nend\n";
const char* const SAVE_SCRIPTS_LIST = "push_int8 0\npush_int8 9\nlist_saves\npop\nend\n";
// 120 saves of a slot that is not listed, more than the stack holds entries, without a yield.
const char* const SAVE_SCRIPTS_MANY = R"(
.name k "k"
.literal f "after the saves %d"
    push_int8 120
    push_var8 k
    assign
    push_int8 7
again:
    push_int8 5
    save_game 1
    push_var8 k
    pre_dec
    jz done
    jmp again
done:
    push_string f
    print 2
    end
)";

std::string LoadingSlot(int slot)
{
    return ".literal f \"after load %d\"\npush_int8 7\npush_int8 " + std::to_string(slot) +
           "\nload_game\npush_string f\nprint 2\nend\n";
}

class SaveCommandsTest : public GameCommandsTest
{
  protected:
    void SetUp() override
    {
        GameCommandsTest::SetUp();
        if (world_ == nullptr)
            return;
        ASSERT_TRUE(
            LoadGame(ScriptElement("save", SAVE_SCRIPTS_SAVE) + ScriptElement("list", SAVE_SCRIPTS_LIST) +
                     ScriptElement("many", SAVE_SCRIPTS_MANY) + ScriptElement("load1", LoadingSlot(1)) +
                     ScriptElement("load5", LoadingSlot(5)) + ScriptElement("load0", LoadingSlot(0)) +
                     ScriptElement("mouse", ".name h \"Hero\"\npush_var8 h\nset_on_mouse\nend\n") +
                     ScriptElement("restart", NEW_GAME)));
        world_->Play(false);
        NewLines();
    }
    void SetHp(int32_t hp)
    {
        Entity* hero = world_->FindEntityByPath("Hero");
        hero->SetValue(hero->FindVariableCode("hp", 0), &hp);
    }
    size_t EngineLines(const std::string& line) const
    {
        const std::vector<std::string> lines = LogLines("Engine.log");
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    std::string SavesFolder() const { return folder_.Path() + "/saves"; }
};

TEST_F(SaveCommandsTest, SavingMakesAMissingSavesFolderAndLeavesTheStackAsItWas)
{
    ASSERT_FALSE(std::filesystem::exists(SavesFolder()));
    Run("save");
    EXPECT_THAT(NewLines(), ElementsAre("after save 7"));
    EXPECT_TRUE(std::filesystem::exists(SavesFolder() + "/Save0000.egs"));
}

TEST_F(SaveCommandsTest, ASaveThatCannotBeWrittenSaysWhyInTheLog)
{
    // A file where the folder should be: nothing can be created below it (as in a read-only folder).
    Write("saves", "not a folder");
    Run("save");
    EXPECT_THAT(NewLines(), ElementsAre("after save 7"));
    const std::string path = world_->GetBaseFolder().CStr() + std::string("\\saves\\Save0000.egs");
    EXPECT_EQ(
        EngineLines("SaveGame: cannot write " + path + ": the file cannot be created (Not a directory)"), 1u);
    EXPECT_EQ(Read("saves"), "not a folder");
}

TEST_F(SaveCommandsTest, LoadGameLoadsTheSlotItWasGivenEvenWhenAnotherScriptRunsFirst)
{
    SetHp(5);
    Run("save");
    SetHp(6);
    Run("save");
    SetHp(7);
    Run("list");
    NewLines();
    Run("load1");
    // Before the next tick another script's command sets the runner's result words.
    Run("mouse");
    shell_->Tick();
    EXPECT_EQ(Hero<int32_t>("hp"), 6);
    EXPECT_THAT(NewLines(), Contains("after load 7"));
}

TEST_F(SaveCommandsTest, LoadingAMissingOrDamagedSaveWritesOneLogLineAndKeepsTheGame)
{
    std::filesystem::create_directory(SavesFolder());
    // A save cut inside its header: listed, but no whole save.
    const std::vector<char> cut = {25, 4, 0, 'a'};
    Write("saves/Save0000.egs", std::string(cut.begin(), cut.end()));
    SetHp(7);
    Run("list");
    Run("load0");
    shell_->Tick();
    // The file as it lies on this system.
    const std::string path = SavesFolder() + "/Save0000.egs";
    EXPECT_EQ(EngineLines("LoadGame: " + path + " is no whole save game"), 1u);
    Run("list");
    Run("load5");
    shell_->Tick();
    EXPECT_EQ(EngineLines("LoadGame: no save slot 5 is listed"), 1u);
    EXPECT_THAT(NewLines(), Contains("after load 7"));
    EXPECT_EQ(Hero<int32_t>("hp"), 7);
}

// A new game started before the next tick ends the script that asked for a load: the load is made, and the
// script's freed record is not run on.
TEST_F(SaveCommandsTest, ALoadWhoseScriptANewGameEndedResumesNothing)
{
    Run("load0");
    Run("restart");
    NewLines();
    shell_->Tick();
    EXPECT_THAT(NewLines(), ElementsAre("------------------", "Command: load_game.", "------------------"));
    EXPECT_EQ(EngineLines("LoadGame: no save slot 0 is listed"), 1u);
}

// A script compiled to the format never pops a result of save_game: saving more often than the stack holds
// entries, without a yield, leaves it as it was, and each refused save still has its log line.
TEST_F(SaveCommandsTest, SavingMoreOftenThanTheStackHoldsEntriesLeavesItAsItWas)
{
    Run("many");
    EXPECT_THAT(NewLines(), ElementsAre("after the saves 7"));
    EXPECT_EQ(EngineLines("SaveGame: no save slot 5 is listed"), 120u);
}

} // namespace
