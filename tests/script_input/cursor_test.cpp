// The cursor registers: the cursor entity placed by its image's hot spot, hiding and showing it, the object
// carried on the mouse, the user-disable commands around cut scenes and the input group.

#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "script_input/input_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// Drives the cursor both directly through cursor_ and through script functions run on the Game
// entity, then checks the log, the cursor counters and which entities are shown. The variable
// _Sys.cursor ties the parts together: it names the entity that MoveCursor places, and
// SetObjectOnMouse replaces that name while something is carried. NewLines returns what was logged
// since its last call, so the order of those calls matters within a test.
class CursorTest : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        // Without a world there is nothing to add entities to, and the entity pointers stay null.
        if (world_ == nullptr)
            return;
        sys_ = Add("_Sys");
        SetText(sys_, "cursor", "Cursor");
        cursor_entity_ = Add("Cursor");
        cursor_entity_->AddComponent("Node2D");
        image_ = Add("Cursor.image");
        image_->AddComponent("Billboard2D");
        const float hot_spot[2] = {8.0f, 4.0f};
        image_->AddAttribute("cursor_pos", VARIABLE_VECTOR2, hot_spot, 0);
        coin_ = Add("Coin");
        coin_->AddComponent("Node2D");
        Add("Coin.image")->AddComponent("Billboard2D");
        // Flag 0 is what the tests read as shown or hidden. The coin starts hidden, so that its
        // appearance on the mouse can be seen.
        coin_->SetFlag(0, false);
        game_ = Add("Game");
    }

    // The buffer must hold two floats, the size of a Node2D position.
    void Position(Entity* entity, float out[2])
    {
        entity->GetValue(entity->FindVariableCode("position", 0), out);
    }
    EngineString CursorName()
    {
        EngineString name;
        sys_->GetValue(sys_->FindVariableCode("cursor", 0), &name);
        return name;
    }
    // Runs a function of these instructions (and "end") on "Game".
    int RunCode(const std::string& body)
    {
        // Tests call RunCode repeatedly on the same entity. A new name for each body, f0 and then
        // f1, lets Run start the one just added.
        const std::string name = "f" + std::to_string(functions_++);
        // The body has to finish with a line break, or "end" would join its last instruction.
        AddFunction(game_, name.c_str(), body + "    end\n");
        return Run(("Game." + name).c_str());
    }

    Entity* sys_ = nullptr;
    Entity* cursor_entity_ = nullptr;
    Entity* image_ = nullptr;
    Entity* coin_ = nullptr;
    Entity* game_ = nullptr;
    int functions_ = 0;
};

TEST_F(CursorTest, TheImagesHotSpotLiesOnTheMousePosition)
{
    cursor_->MoveCursor(100, 50);
    float position[2] = {};
    Position(cursor_entity_, position);
    // The hot spot is subtracted from the mouse position: 100 - 8 and 50 - 4. The registers below
    // keep the mouse position itself.
    EXPECT_EQ(position[0], 92.0f);
    EXPECT_EQ(position[1], 46.0f);
    EXPECT_EQ(cursor_->GetCursorX(), 100);
    EXPECT_EQ(cursor_->GetCursorY(), 50);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(CursorTest, AMissingCursorIsReportedOncePerRunOfFailures)
{
    SetText(sys_, "cursor", "Nobody");
    cursor_->MoveCursor(1, 1);
    cursor_->MoveCursor(2, 2);
    SetText(sys_, "cursor", "Cursor");
    cursor_->MoveCursor(3, 3);
    SetText(sys_, "cursor", "Nobody");
    cursor_->MoveCursor(4, 4);
    // Three moves fail but two lines appear. The second failure follows the first directly and is
    // silent, while the successful move to (3, 3) lets the next failure be reported.
    EXPECT_EQ(NewLines(), (Lines{"Cursor Nobody not found", "Cursor Nobody not found"}));
    // The registers move all the same.
    EXPECT_EQ(cursor_->GetCursorX(), 4);

    Add("Key")->AddComponent("Node2D");
    SetText(sys_, "cursor", "Key");
    cursor_->MoveCursor(5, 5);
    Add("Key.image");
    cursor_->MoveCursor(5, 5);
    // No successful move lies between these two failures, yet both are logged, so one kind of
    // failure does not silence another.
    EXPECT_EQ(NewLines(), (Lines{"Cursor image Key not found", "Invalid cursor image Key"}));
}

TEST_F(CursorTest, HideRequestsAreCountedAndAnsweredOneByOne)
{
    struct Step
    {
        const char* op;
        bool present;
        int32_t count;
    };
    // Two hides need two shows before the entity returns. The extra show leaves the count at 0 and
    // not at -1, so the hide after it works at once.
    const Step steps[] = {
        {"hide_cursor", false, 1}, {"hide_cursor", false, 2}, {"show_cursor", false, 1},
        {"show_cursor", true, 0},  {"show_cursor", true, 0},  {"hide_cursor", false, 1},
    };
    for (const Step& step : steps)
    {
        // Each step is a script of its own, so the count outlives the script that changed it.
        RunCode(std::string("    ") + step.op + "\n");
        EXPECT_EQ(cursor_entity_->GetFlag(0), step.present) << step.op << " to " << step.count;
        EXPECT_EQ(cursor_->GetHideCount(), step.count) << step.op;
    }
}

TEST_F(CursorTest, TheCarriedObjectIsTheCursorUntilItIsTakenOff)
{
    cursor_->MoveCursor(30, 40);
    // The string is turned into an identifier for set_on_mouse, and on_mouse_name then leaves the
    // carried name on the stack for print.
    RunCode(".literal coin \"Coin\"\n.literal f \"on %s\"\n    push_string coin\n    stack_to_ident\n"
            "    set_on_mouse\n    on_mouse_name\n    push_string f\n    print 2\n");
    EXPECT_EQ(NewLines(), Lines{"on Coin"});
    EXPECT_EQ(cursor_->GetObjectOnMouse(), coin_->GetHandle());
    EXPECT_STREQ(CursorName().CStr(), "Coin");
    EXPECT_TRUE(coin_->GetFlag(0));
    EXPECT_FALSE(cursor_entity_->GetFlag(0));

    // A second object: the cursor of before the first is the one kept.
    Entity* key = Add("Key");
    Add("Key.image")->AddComponent("Billboard2D");
    key->SetFlag(0, false);
    cursor_->SetObjectOnMouse("Key");
    EXPECT_FALSE(coin_->GetFlag(0));
    EXPECT_TRUE(key->GetFlag(0));

    // An empty name takes the object off, which brings back "Cursor" and not the coin that was
    // carried in between.
    RunCode(".literal none \"\"\n    push_string none\n    stack_to_ident\n    set_on_mouse\n");
    EXPECT_EQ(cursor_->GetObjectOnMouse(), 0u);
    EXPECT_STREQ(CursorName().CStr(), "Cursor");
    EXPECT_TRUE(cursor_entity_->GetFlag(0));
    EXPECT_FALSE(key->GetFlag(0));
    // The restored cursor is placed at once.
    float position[2] = {};
    Position(cursor_entity_, position);
    // The mouse is still at x 30 and the hot spot takes 8 off. No MoveCursor ran since, so the
    // position came from the registers.
    EXPECT_EQ(position[0], 22.0f);

    // An object that is not found still becomes the cursor's name, and is taken off again.
    cursor_->SetObjectOnMouse("Ghost");
    EXPECT_EQ(cursor_->GetObjectOnMouse(), 0u);
    // The handle is already 0 here, so the old name has to be restored without relying on a
    // carried entity.
    cursor_->SetObjectOnMouse("");
    EXPECT_STREQ(CursorName().CStr(), "Cursor");
}

TEST_F(CursorTest, DisableBeginAndEndNestAndCorrectAnUnmatchedEnd)
{
    AddFunction(sys_, "disable_begin",
                ".literal t \"begin hook\"\n    push_string t\n    print 1\n    end\n");
    AddFunction(sys_, "disable_end", ".literal t \"end hook\"\n    push_string t\n    print 1\n    end\n");
    // The three answers stay on the stack until print takes them with the format, hence the count
    // of 4. After two begins and one end input is still off, and the second end turns it on: "0 0
    // 1".
    RunCode(
        "    disable_begin\n    disable_begin\n    is_user_enabled\n    disable_end\n    is_user_enabled\n"
        "    disable_end\n    is_user_enabled\n.literal f \"%d %d %d\"\n    push_string f\n    print 4\n");
    // The hooks run only when input goes off and comes back.
    EXPECT_EQ(NewLines(), (Lines{"begin hook", "end hook", "0 0 1"}));
    EXPECT_TRUE(cursor_entity_->GetFlag(0));

    // Input is on with the counter at 1, so one more end would make it 2. It is logged and set
    // back to 1.
    RunCode("    disable_end\n");
    EXPECT_EQ(NewLines(), Lines{"user_enabled to (2) - corrected to 1"});
    EXPECT_EQ(input_->UserEnabled(), 1);
}

TEST_F(CursorTest, AScriptThatEndsInsideACutSceneGivesTheInputBack)
{
    // The loop does not end by itself, so the script is still waiting with two begins open when it
    // is killed.
    const int index = RunCode("    disable_begin\n    disable_begin\nagain:\n    yield\n    jmp again\n");
    // The index is passed to KillProcess below, so a failed start must end the test here.
    ASSERT_GE(index, 0);
    EXPECT_FALSE(input_->IsUserEnabled());
    EXPECT_FALSE(cursor_entity_->GetFlag(0));
    machine_->KillProcess(index);
    NextFrame();
    EXPECT_TRUE(input_->IsUserEnabled());
    // Both begins had also hidden the cursor, and both requests are withdrawn although no
    // disable_end ran.
    EXPECT_EQ(cursor_->GetHideCount(), 0);
    EXPECT_TRUE(cursor_entity_->GetFlag(0));
}

TEST_F(CursorTest, HotspotAndGroupNames)
{
    EngineString group("none");
    // The variable is created with another value first, so that "puzzle" in it can come from the
    // command alone.
    sys_->AddAttribute("group_name", VARIABLE_STRING, &group, 0);
    cursor_->SetHotspotName("Scene.Door");
    RunCode(".literal g \"puzzle\"\n.literal f \"over %s\"\n    push_string g\n    group_name\n"
            "    hotspot_name\n    push_string f\n    print 2\n");
    EXPECT_EQ(NewLines(), Lines{"over Scene.Door"});
    // The group is stored twice, in the machine and in _Sys.group_name, and the two must agree.
    EXPECT_STREQ(machine_->InputGroup().CStr(), "puzzle");
    EngineString written;
    sys_->GetValue(sys_->FindVariableCode("group_name", 0), &written);
    EXPECT_STREQ(written.CStr(), "puzzle");
}

} // namespace
