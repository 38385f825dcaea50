// Positions and rotations of entities, screen and ground conversions and distances between waypoints.

#include "engine/world/entity.h"
#include "script_commands/commands_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace
{

// Runs short stack scripts against one small XML scene and checks the entity variables and the
// script log afterwards. A script pushes the target first and its values after it, and the number
// behind a command counts those stack items, target included. SetUp loads the scene again for each
// test, so the values below are the starting point everywhere. Written vectors are read back
// through ExpectVector or Vector, while refused commands show up as lines in ScriptLines.
const char* const BUILD = R"(<?xml version="1.0"?>
<Root>
  <Entity name="Scene">
    <Variable name="floor_level" type="float" value="0.5"/>
    <Entity name="Camera"><Component name="Node3D"/></Entity>
    <Entity name="Hero">
      <Component name="Node3D" position="1 2 3"/>
      <Variable name="a" type="vector3" value="1 2 3"/>
      <Variable name="b" type="vector3" value="4 6 3"/>
      <Variable name="high" type="vector3" value="1 9 3"/>
      <Variable name="spot" type="vector2" value="7 8"/>
    </Entity>
    <Entity name="Door" present="false"><Component name="Node3D" position="4 0 3" rotation="0 90 0"/></Entity>
    <Entity name="Panel"><Component name="Node2D" position="10 20"/></Entity>
    <Entity name="Both"><Component name="Node2D"/><Component name="Node3D"/></Entity>
  </Entity>
  <Entity name="Lamp"/>
</Root>
)";

class TransformCommands : public CommandsFixture
{
  protected:
    void SetUp() override
    {
        CommandsFixture::SetUp();
        // A skip inside the base SetUp returns from that function alone, so without this check the
        // scene would be loaded into a fixture that was not set up.
        if (IsSkipped())
            return;
        LoadXml(BUILD);
        // The parent of the shown camera counts as the scene, so Scene.floor_level with its 0.5 is
        // the ground height for the conversions.
        ShowScene("Scene.Camera");
    }
};

TEST_F(TransformCommands, SetPosWritesTheTargetOfItsForm)
{
    // The count selects the form: set_pos 4 is a target and three numbers, set_pos 3 a target and
    // two. Integers and floats may be mixed, and the target may be an entity's position or a plain
    // vector3 variable.
    EXPECT_EQ(Run(".name hero \"Scene.Hero.position\"\n.name panel \"Scene.Panel.position\"\n.name a "
                  "\"Scene.Hero.a\"\n"
                  "push_var16 hero\npush_int8 5\npush_float 6.5\npush_int8 7\nset_pos 4\n"
                  "push_var16 panel\npush_int8 30\npush_int8 40\nset_pos 3\n"
                  "push_var16 a\npush_int8 9\npush_int8 8\npush_int8 7\nset_pos 4\nend\n"),
              DONE);
    ExpectVector("Scene.Hero.position", 5, 6.5f, 7);
    // Vector fills a buffer of three floats, but a 2D position has two meaningful ones, so the
    // third is not compared.
    float panel[3];
    Vector("Scene.Panel.position", panel);
    EXPECT_FLOAT_EQ(panel[0], 30);
    EXPECT_FLOAT_EQ(panel[1], 40);
    ExpectVector("Scene.Hero.a", 9, 8, 7);
    EXPECT_TRUE(ScriptLines().empty());
}

TEST_F(TransformCommands, SetPosRefusesTargetsOfTheOtherSize)
{
    // The message names the form by its size, pos_to_2d for two numbers and pos_to_3d for three,
    // which is how a refusal tells which form was tried.
    const struct
    {
        const char* target;
        int numbers;
        const char* message;
    } cases[] = {
        {"Scene.Hero.position", 2, "Invalid destination 'Scene.Hero.position' set_pos/pos_to_2d"},
        {"Scene.Panel.position", 3, "Invalid destination 'Scene.Panel.position' set_pos/pos_to_3d"},
        // Node2D makes a 2D entity even beside Node3D.
        {"Scene.Both", 3, "Invalid destination 'Scene.Both' set_pos/pos_to_3d"},
        {"Scene.Hero.spot", 3, "Invalid destination 'Scene.Hero.spot' set_pos/pos_to_3d"},
        {"Lamp", 3, "Invalid destination 'Lamp' set_pos/pos_to_3d"},
        {"Scene.Nobody", 2, "Invalid destination 'Scene.Nobody' set_pos/pos_to_2d"},
    };
    for (const auto& c : cases)
    {
        // Without clearing, the lines of earlier cases would still be in the log and the
        // comparison with a single message would fail.
        ClearScriptLog();
        std::string source = std::string(".name t \"") + c.target + "\"\npush_var16 t\n";
        for (int i = 0; i < c.numbers; ++i)
            source += "push_int8 1\n";
        // The target is counted as well: three numbers give "set_pos 4".
        source += "set_pos " + std::to_string(c.numbers + 1) + "\nend\n";
        // A refused target is logged but does not stop the script, which still runs to its end.
        EXPECT_EQ(Run(source), DONE);
        EXPECT_EQ(ScriptLines(), std::vector<std::string>{c.message});
    }
    // The first case aimed at this variable, so the loaded 1 2 3 shows that a refusal leaves its
    // target unchanged.
    ExpectVector("Scene.Hero.position", 1, 2, 3);
}

TEST_F(TransformCommands, SourceFormCopiesLocalsVariablesAndEntities)
{
    // A local array of three takes a vector3, then gives it to the entity; a vector2 goes to the 2D entity.
    EXPECT_EQ(Run(".name v \"v\"\n.name b \"Scene.Hero.b\"\n.name hero \"Scene.Hero\"\n.name spot "
                  "\"Scene.Hero.spot\"\n"
                  ".name panel \"Scene.Panel\"\n.name door \"Scene.Door\"\n.name a \"Scene.Hero.a\"\n"
                  "push_var16 v\npush_int8 3\nnew_array\n"
                  "push_var16 v\npush_var16 b\nset_pos 2\n"
                  "push_var16 hero\npush_var16 v\nset_pos 2\n"
                  "push_var16 panel\npush_var16 spot\nset_pos 2\n"
                  "push_var16 a\npush_var16 door\nset_rot 2\n"
                  "push_var16 a\npush_var16 panel\nset_rot 2\nend\n"),
              DONE);
    // These are the numbers of Scene.Hero.b, which arrived by way of the local array: b was copied
    // into v, then v into the entity. The array has to be made before the first copy.
    ExpectVector("Scene.Hero.position", 4, 6, 3);
    float panel[3];
    Vector("Scene.Panel.position", panel);
    EXPECT_FLOAT_EQ(panel[0], 7);
    EXPECT_FLOAT_EQ(panel[1], 8);
    // The door is not present: its rotation comes from its variable.
    ExpectVector("Scene.Hero.a", 0, 90, 0);
    // The last set_rot takes the 2D panel as its source, yet the message names the destination.
    // The four copies before it log nothing, and the refused one leaves 0 90 0 in place.
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"Invalid destination 'Scene.Hero.a' set_rot"});
}

TEST_F(TransformCommands, GetPosReadsTheVariableOrTheRenderNode)
{
    EXPECT_EQ(Print(".name door \"Scene.Door\"", "push_var16 door\nget_pos_x 1", "%.2f"), "4.00");
    EXPECT_EQ(Print(".name door \"Scene.Door\"", "push_var16 door\nget_rot_y 1", "%.2f"), "90.00");
    EXPECT_EQ(Print(".name hero \"Scene.Hero\"", "push_var16 hero\nget_pos_z 1", "%.2f"), "3.00");
    // With the world flag the render node answers, whatever the variable says.
    float position[3] = {-1, -1, -1};
    // The test asks the world the same question as the command, so it holds with or without a
    // render node. When there is none, 0.00 is expected, not the -1 the array starts with.
    const bool has_node =
        world_->GetEntityTransform(Find("Scene.Hero")->GetHandle(), position, nullptr, nullptr, nullptr);
    char expected[32];
    std::snprintf(expected, sizeof(expected), "%.2f", has_node ? position[2] : 0.0f);
    // The pushed 1 is the world flag, which raises the count from 1 to 2.
    EXPECT_EQ(Print(".name hero \"Scene.Hero\"", "push_var16 hero\npush_int8 1\nget_pos_z 2", "%.2f"),
              expected);
}

TEST_F(TransformCommands, GetPosAndGetRotNameWhatIsMissing)
{
    // A missing entity and one without a node component give different messages, and the word for
    // a missing one differs too: "Entity" in get_pos, "Object" in get_rot.
    const struct
    {
        const char* code;
        const char* message;
    } cases[] = {
        {"push_var16 nobody\nget_pos_x 1", "Entity 'Scene.Nobody' not found in get_pos"},
        {"push_var16 nobody\nget_rot_x 1", "Object 'Scene.Nobody' not found in get_rot"},
        {"push_var16 lamp\nget_pos_y 1", "Invalid entity type 'Lamp' in get_pos"},
        {"push_var16 lamp\nget_rot_y 1", "Invalid entity type 'Lamp' in get_rot"},
    };
    for (const auto& c : cases)
    {
        ClearScriptLog();
        EXPECT_EQ(
            Run(std::string(".name nobody \"Scene.Nobody\"\n.name lamp \"Lamp\"\n.literal f \"%.1f\"\n") +
                c.code + "\npush_string f\nprint 2\nend\n"),
            DONE);
        // A failed read still leaves a 0 on the stack. Print therefore finds its value below the
        // format and writes 0.0 after the message.
        EXPECT_EQ(ScriptLines(), (std::vector<std::string>{c.message, "0.0"}));
    }
}

TEST_F(TransformCommands, DistancesBetweenWaypoints)
{
    // From a (1, 2, 3) to b (4, 6, 3) the differences are 3, 4 and 0, hence 5. The point high
    // differs from a in height alone, which distance_2d ignores. The two numbers of
    // distance_to_point are x and z: from (1, 3) to (4, 7) is again 5.
    const struct
    {
        const char* code;
        const char* expected;
    } cases[] = {
        {"push_var16 a\npush_var16 b\ndistance", "5.000"},
        {"push_var16 a\npush_var16 high\ndistance_2d", "0.000"},
        {"push_var16 a\npush_int8 4\npush_int8 7\ndistance_to_point", "5.000"},
        // A vector2 is a screen position: on the ground (no editor grid) it stands at (7, floor, 0).
        {"push_var16 spot\npush_int8 7\npush_int8 0\ndistance_to_point", "0.000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Print(".name a \"Scene.Hero.a\"\n.name b \"Scene.Hero.b\"\n.name high \"Scene.Hero.high\"\n"
                        ".name spot \"Scene.Hero.spot\"",
                        c.code, "%.3f"),
                  c.expected)
            << c.code;
    ClearScriptLog();
    // Lamp has no position to measure from, so the command logs it and still yields a 0 for print.
    EXPECT_EQ(Run(".name a \"Scene.Hero.a\"\n.name lamp \"Lamp\"\n.literal f \"%.1f\"\n"
                  "push_var16 a\npush_var16 lamp\ndistance\npush_string f\nprint 2\nend\n"),
              DONE);
    EXPECT_EQ(ScriptLines(), (std::vector<std::string>{"Lamp is not a WayPoint.", "0.0"}));
}

TEST_F(TransformCommands, ScreenPositionsGoToTheGroundAndBack)
{
    // Of the two screen numbers, 10 becomes x and 20 does not reach the result, since z is 0.
    EXPECT_EQ(Run(".name a \"Scene.Hero.a\"\npush_var16 a\npush_int8 10\npush_int8 20\npos_to_3d 3\nend\n"),
              DONE);
    // No editor grid: the screen point itself, at the scene's floor level.
    ExpectVector("Scene.Hero.a", 10, 0.5f, 0);

    EXPECT_EQ(Run(".name spot \"Scene.Hero.spot\"\n.name b \"Scene.Hero.b\"\npush_var16 spot\npush_var16 b\n"
                  "pos_to_2d 2\nend\n"),
              DONE);
    float screen[3];
    // The expected point comes from the world's own projection of b (4, 6, 3), so the test does
    // not depend on camera or window values.
    world_->ProjectToScreen(screen, 4, 6, 3);
    float spot[3];
    Vector("Scene.Hero.spot", spot);
    EXPECT_FLOAT_EQ(spot[0], screen[0]);
    EXPECT_FLOAT_EQ(spot[1], screen[1]);

    ClearScriptLog();
    // A vector3 is no screen position, so it is refused as a source. Here the message names the
    // source, unlike that of set_pos.
    EXPECT_EQ(Run(".name a \"Scene.Hero.a\"\npush_var16 a\npush_var16 a\npos_to_3d 2\nend\n"), DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"Invalid source (Scene.Hero.a) in pos_to_3d"});
}

TEST_F(TransformCommands, SceneWithoutFloorLevelWritesTheTypeMessage)
{
    // A second scene is built below Hero without a floor_level variable, and showing its camera
    // makes Stage the current scene.
    Find("Scene.Hero")->AddChild("Stage")->AddChild("Camera");
    ShowScene("Scene.Hero.Stage.Camera");
    EXPECT_EQ(Run(".name a \"Scene.Hero.a\"\npush_var16 a\npush_int8 1\npush_int8 2\npos_to_3d 3\nend\n"),
              DONE);
    EXPECT_EQ(ScriptLines(),
              std::vector<std::string>{"floor_level (Scene.Hero.Stage.floor_level) is not a proper type."});
    // The conversion goes on after the message with a floor of 0, so the target is still written.
    ExpectVector("Scene.Hero.a", 1, 0, 0);
}

TEST_F(TransformCommands, BoneOfAMissingAnimation)
{
    EXPECT_EQ(Run(".name a \"Scene.Hero.a\"\n.name b \"Scene.Hero.b\"\n.name anim \"walk.ean\"\n.literal "
                  "bone \"hand\"\n"
                  "push_var16 a\npush_var16 b\npush_var16 anim\npush_string bone\npush_int8 -1\nget_bone_pos "
                  "5\nend\n"),
              DONE);
    EXPECT_EQ(ScriptLines(), std::vector<std::string>{"Animation walk.ean not found in get_bone_pos"});
    // The variable a keeps its loaded value: without the animation nothing is written to it.
    ExpectVector("Scene.Hero.a", 1, 2, 3);
}

} // namespace
