// The questions scripts ask about entities, names, variables, resources and keys.

#include "script_commands/commands_fixture.h"
#include "world/recording_kind.h"

#include <gtest/gtest.h>

namespace
{

// The order of the children matters: the absent Door stands between Hero and Panel, so walking on
// from Hero shows whether it is skipped. Lamp follows Scene below the root and has no children.
// Hero carries a plain integer, an array of two vectors and a struct, which the member and
// dimension queries tell apart.
const char* const BUILD = R"(<?xml version="1.0"?>
<Root>
  <Entity name="Scene">
    <Component name="Node3D"/>
    <Entity name="Camera"><Component name="Node3D"/></Entity>
    <Entity name="Hero">
      <Component name="Node3D" position="1 2 3"/>
      <Variable name="hp" type="integer" value="42"/>
      <Variable name="path" type="array_vector2">
        <Variable name="a" type="vector2" value="1 1"/>
        <Variable name="b" type="vector2" value="2 2"/>
      </Variable>
      <Variable name="bag" type="struct">
        <Variable name="coins" type="integer" value="3"/>
        <Variable name="key" type="integer" value="1"/>
      </Variable>
    </Entity>
    <Entity name="Door" present="false"><Component name="Node3D"/></Entity>
    <Entity name="Panel"><Component name="Node2D"/></Entity>
  </Entity>
  <Entity name="Lamp"/>
</Root>
)";

// Loads the same build before each test, so changes made by one test do not reach the next.
class EntityCommands : public CommandsFixture
{
  protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        if (!IsSkipped())
            LoadXml(BUILD);
    }

    // Lines of a recording kind, which the World outlives the test body with.
    std::vector<std::string> trace_;
};

// One script snippet: names holds its declarations, code must leave exactly one value on the
// stack, and format prints that value. In the queries expected is the printed text; in the failed
// lookups it is the logged message.
struct Case
{
    const char* names;
    const char* code;
    const char* format;
    const char* expected;
};

TEST_F(EntityCommands, QueriesAnswerFromTheWorld)
{
    // The number after a mnemonic is its argument count: next_name 1 takes the path alone, while
    // next_name 2 also takes the flag that includes absent children. So Hero is followed by Panel
    // in one row and by Door in the other. get_count gives 4 for Scene, which counts Door too.
    // Dimensions are numbered from 0: dimension 1 of the 3 by 4 grid is 4, and a plain integer has
    // dimension 0.
    const Case cases[] = {
        {".name p \"Scene.Hero\"", "push_var16 p\nentity_exists", "%d", "1"},
        {".name p \"Scene.Nobody\"", "push_var16 p\nentity_exists", "%d", "0"},
        {".name p \"Scene.Hero\"", "push_var16 p\nis_present", "%d", "1"},
        {".name p \"Scene.Door\"", "push_var16 p\nis_present", "%d", "0"},
        {".name p \"Scene.Hero\"\n.literal k \"Node3D\"", "push_var16 p\npush_string k\nhas_component", "%d",
         "1"},
        {".name p \"Scene.Hero\"\n.literal k \"Region2D\"", "push_var16 p\npush_string k\nhas_component",
         "%d", "0"},
        {".name p \"Scene.Nobody\"\n.literal k \"Node3D\"", "push_var16 p\npush_string k\nhas_component",
         "%d", "0"},
        {".name p \"Runner.run\"", "push_var16 p\nscript_exists", "%d", "1"},
        // The entity alone names its "_main", which Runner does not have.
        {".name p \"Runner\"", "push_var16 p\nscript_exists", "%d", "0"},
        {".literal e \"light_omni\"", "push_string e\nenum_value", "%d", "202"},
        {".name p \"Scene.Hero\"", "push_var16 p\nparent_name", "%s", "Scene"},
        {".name p \"Lamp\"", "push_var16 p\nparent_name", "%s", ""},
        {".literal r \"..Door\"\n.literal b \"Scene.Room.Hero\"",
         "push_string r\npush_string b\nrelative_name", "%s", "Scene.Room.Door"},
        {".literal r \"|..Door\"\n.literal b \"Scene.Room.Hero\"",
         "push_string r\npush_string b\nrelative_name", "%s", "Hero.Door"},
        {".literal r \"\\\\.Cam\"\n.literal b \"Scene.Room.Hero\"",
         "push_string r\npush_string b\nrelative_name", "%s", "Scene.Cam"},
        // Members: children that are not present are skipped unless all are asked for.
        {".name p \"Scene\"", "push_var16 p\nfirst_name 1", "%s", "Scene.Camera"},
        {".name p \"Scene.Hero\"", "push_var16 p\nnext_name 1", "%s", "Scene.Panel"},
        {".name p \"Scene.Hero\"", "push_var16 p\npush_int8 1\nnext_name 2", "%s", "Scene.Door"},
        {".name p \"Scene.Panel\"", "push_var16 p\nnext_name 1", "%s", ""},
        {".name p \"Scene\"", "push_var16 p\nnext_name 1", "%s", "Lamp"},
        {".name p \"Scene.Hero.bag\"", "push_var16 p\nfirst_name 1", "%s", "Scene.Hero.bag.coins"},
        {".name p \"Scene.Hero.bag.coins\"", "push_var16 p\nnext_name 1", "%s", "Scene.Hero.bag.key"},
        {".name p \"Scene\"", "push_var16 p\nget_count", "%d", "4"},
        {".name p \"Scene.Hero.path\"", "push_var16 p\nget_count", "%d", "2"},
        {".name p \"Scene.Hero.path\"", "push_var16 p\nget_dimension 1", "%d", "2"},
        {".name p \"Scene.Hero.hp\"", "push_var16 p\nget_dimension 1", "%d", "0"},
        {".name p \"Scene.Hero.path\"", "push_var16 p\npush_int8 -1\nget_dimension 2", "%d", "-1"},
        {".name a \"grid\"",
         "push_var16 a\npush_int8 3\npush_int8 4\nnew_array2d\npush_var16 a\npush_int8 1\n"
         "get_dimension 2",
         "%d", "4"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Print(c.names, c.code, c.format), c.expected) << c.code << "\n" << c.names;
}

TEST_F(EntityCommands, FailedLookupsWriteTheirMessageAndGiveNeutralValues)
{
    const Case cases[] = {
        {".name p \"Scene.Nobody\"", "push_var16 p\nget_count", "%d",
         "Object/variable (Scene.Nobody) not found"},
        {".name p \"Scene.Nobody\"", "push_var16 p\nfirst_name 1", "%s",
         "Object/variable (Scene.Nobody) not found"},
        {".name p \"Scene.Nobody\"", "push_var16 p\nget_dimension 1", "%d",
         "Variable Scene.Nobody not found."},
        {".name p \"Scene.Hero.path\"", "push_var16 p\npush_int8 -1\nget_dimension 2", "%d",
         "Dimension -1 of variable Scene.Hero.path not found."},
        {".name p \"Scene.Hero.path\"", "push_var16 p\npush_int8 3\nget_dimension 2", "%d",
         "Dimension 3 of variable Scene.Hero.path not found."},
        {".name p \"door.eim\"", "push_int8 9\npush_var16 p\nresource_exists", "%d",
         "Unknown resource type 9"},
    };
    for (const Case& c : cases)
    {
        ClearScriptLog();
        // The script is put together here because Print returns only the last line, and both the
        // message and the value after it are checked.
        const std::string source = std::string(c.names) + "\n.literal f \"=" + c.format + "\"\n" + c.code +
                                   "\npush_string f\nprint 2\nend\n";
        // A failed lookup must not stop the script: it reaches its print and ends with DONE,
        // unlike an unknown enumeration, which ends the process.
        EXPECT_EQ(Run(source), DONE) << c.code;
        const std::vector<std::string> lines = ScriptLines();
        // Has to be an ASSERT, since the two lines are indexed below. It also rules out a message
        // written twice.
        ASSERT_EQ(lines.size(), 2u) << c.code;
        EXPECT_EQ(lines[0], c.expected);
        // The neutral value: 0, -1 for a missing dimension, "" for a name.
        EXPECT_TRUE(lines[1] == "=0" || lines[1] == "=-1" || lines[1] == "=") << lines[1];
    }
}

TEST_F(EntityCommands, UnknownEnumerationEndsTheProcess)
{
    // The error strikes at enum_value, so the pop and end after it are not reached. The evidence
    // is taken from the log, not from the result state.
    Run(".literal e \"LIGHT_NONE\"\npush_string e\nenum_value\npop\nend\n");
    EXPECT_TRUE(Logged("Unknown enumerate 'LIGHT_NONE'"));
    EXPECT_TRUE(EndedWithError("PARAMETER ERROR"));
}

TEST_F(EntityCommands, NotifyEntityReachesOnlyExistingEntities)
{
    // Both calls stand in one script, the missing entity last, so DONE together with an empty log
    // shows that notifying it neither ends the process nor writes a message.
    EXPECT_EQ(
        Run(".name p \"Scene.Hero\"\n.name q \"Scene.Nobody\"\npush_var16 p\nnotify_entity\npush_var16 q\n"
            "notify_entity\nend\n"),
        DONE);
    EXPECT_TRUE(ScriptLines().empty());
}

// A game whose scene is the root itself reaches it by the empty path in every entity command.
TEST_F(EntityCommands, EmptyPathNamesTheRootInEveryEntityCommand)
{
    // The kind is registered before the root gets a component of that name; its entries in trace_
    // are how the notification is observed.
    AddRecordingKind(*world_, "Recorder", 0x0F01, 50, trace_);
    Entity* root = world_->GetRoot();
    root->AddComponent("Node3D");
    root->AddComponent("Recorder");
    // The three components of the position differ, so get_pos_y returning x or z would not pass as
    // 5.
    const float position[3] = {4, 5, 6};
    const float rotation[3] = {0, 30, 0};
    ASSERT_EQ(world_->SetVariable(root->GetHandle(), "position", position), 0);
    ASSERT_EQ(world_->SetVariable(root->GetHandle(), "rotation", rotation), 0);
    const char* const root_name = ".name r \"\"";
    const Case cases[] = {
        {root_name, "push_var16 r\nentity_exists", "%d", "1"},
        {root_name, "push_var16 r\nis_present", "%d", "1"},
        {".name r \"\"\n.literal k \"Node3D\"", "push_var16 r\npush_string k\nhas_component", "%d", "1"},
        {root_name, "push_var16 r\nget_pos_y 1", "%.2f", "5.00"},
        {root_name, "push_var16 r\nget_rot_y 1", "%.2f", "30.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Print(c.names, c.code, c.format), c.expected) << c.code;
    // Drops whatever the set-up and the Print runs above recorded, so that the single entry
    // expected below can only come from notify_entity.
    trace_.clear();
    ClearScriptLog();
    EXPECT_EQ(Run(std::string(root_name) + "\npush_var16 r\nnotify_entity\nend\n"), DONE);
    EXPECT_EQ(trace_, std::vector<std::string>{"Recorder 0 0 event0 "});
    EXPECT_TRUE(ScriptLines().empty());
}

struct KeyCase
{
    const char* key;
    const char* input;
    const char* expected;
};

TEST_F(EntityCommands, KeyStateReadsTheWordsOfTheStartingEvent)
{
    // The answers are 1 for down, 2 for up, 3 for a double click and 0 for no match. Whole words
    // count: BACKSPACE_UP contains SPACE_UP but does not answer for VK_SPACE, while a word at the
    // very start needs no space before it. The left control key answers for VK_CONTROL, and an
    // unknown ending such as _HELD gives 0.
    const KeyCase cases[] = {
        {"VK_SPACE", " SPACE_UP MOUSEX_0 MOUSEDX_0", "2"},
        {"VK_SPACE", " BACKSPACE_UP", "0"},
        {"VK_SPACE", "SPACE_DOWN", "1"},
        {"VK_LBUTTON", "MOUSEX_3 MOUSELEFT_DOUBLE_CLICK", "3"},
        {"VK_CONTROL", "LCONTROL_DOWN", "1"},
        {"VK_RETURN", "RETURN_HELD", "0"},
        {"VK_SPACE", "", "0"},
    };
    for (const KeyCase& c : cases)
    {
        const std::string names = std::string(".name k \"") + c.key + "\"";
        // The empty input of the last case is still a given text, so it yields 0 and not the error
        // of a process that has none.
        EXPECT_EQ(Print(names, "push_var16 k\nkey_state", "%d", c.input), c.expected)
            << c.key << " in " << c.input;
    }
}

TEST_F(EntityCommands, KeyStateRefusesOtherNamesAndProcessesWithoutInput)
{
    // The name lacks its VK_ prefix, so it is refused even though the input holds a matching
    // SPACE_UP.
    Run(".name k \"SPACE\"\npush_var16 k\nkey_state\npop\nend\n", "SPACE_UP");
    EXPECT_TRUE(Logged("Unknown key in key_state."));
    EXPECT_TRUE(EndedWithError("PARAMETER ERROR"));
    ClearScriptLog();
    // No event text is passed here, and a valid key name then ends with a different error than a
    // wrong name does.
    Run(".name k \"VK_SPACE\"\npush_var16 k\nkey_state\npop\nend\n");
    EXPECT_TRUE(Logged("Unknown key state."));
    EXPECT_TRUE(EndedWithError("GENERIC ERROR"));
}

} // namespace
