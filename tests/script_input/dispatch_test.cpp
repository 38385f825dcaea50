// Clicks, cursor in and out, keys and motion become entity handlers: classification of the click text, the
// walk up the parents, the object on the mouse, the cursor entity, and the two enable counters.

#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/world_event.h"
#include "script_input/input_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

// The text of a CursorPresent event: key text, button text (with its leading blank) and position text.
std::string Click(const char* keys, const char* button, int x, int y)
{
    return std::string(keys) + " " + button + " MOUSEX_" + std::to_string(x) + " MOUSEDX_0 MOUSEY_" +
           std::to_string(y) + " MOUSEDY_0 MOUSEWHEEL_0 ";
}

const char* const LEFT_UP = " MOUSELEFT_UP";
const char* const RIGHT_UP = " MOUSERIGHT_UP";

class Dispatch : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (world_ == nullptr)
            return;
        sys_ = Add("_Sys");
        SetText(sys_, "cursor", "Cursor");
        cursor_entity_ = Add("Cursor");
        AddHandlers(cursor_entity_, Reporting({"USEMOUSE", "INFOMOUSE", "EVENTMOUSE"}));
        door_ = Add("Scene.Door");
        AddHandlers(door_, Reporting({"USE", "INFO", "EVENT", "USEWITH", "MOUSEIN", "MOUSEOUT", "ONKEY"}));
        knob_ = Add("Scene.Door.Knob");
        coin_ = Add("Coin");
        AddHandlers(coin_, Reporting({"USEMOUSE"}));
        NewLines();
    }

    Entity* sys_ = nullptr;
    Entity* cursor_entity_ = nullptr;
    Entity* door_ = nullptr;
    Entity* knob_ = nullptr;
    Entity* coin_ = nullptr;
};

TEST(InputText, ClassifiesTheWordsInFrontOfThePosition)
{
    struct Case
    {
        const char* text;
        uint32_t kind;
    };
    const Case cases[] = {
        {"  MOUSELEFT_UP MOUSEX_5 MOUSEDX_0 MOUSEY_6 ", HANDLER_USE},
        {"  MOUSERIGHT_UP MOUSEX_5 MOUSEY_6 ", HANDLER_INFO},
        // A key held during the click, a double click or a button going down: EVENT.
        {"LSHIFT_DOWN  MOUSELEFT_UP MOUSEX_5 ", HANDLER_EVENT},
        {"  MOUSELEFT_DOUBLE MOUSEX_5 ", HANDLER_EVENT},
        {"  MOUSELEFT_DOWN MOUSEX_5 ", HANDLER_EVENT},
        {"SPACE_UP   MOUSEX_5 ", HANDLER_EVENT},
        // No word in front, no position, nothing at all.
        {"   MOUSEX_5 MOUSEY_6 ", 0},
        {"  MOUSELEFT_UP", 0},
        {"   ", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InputDispatch::ClassifyMouseEvent(c.text), c.kind) << (c.text ? c.text : "null");
}

TEST(InputText, ReadsThePositionAndKeepsWhatIsMissing)
{
    struct Case
    {
        const char* text;
        int32_t x;
        int32_t y;
    };
    const Case cases[] = {
        {"  MOUSELEFT_UP MOUSEX_12 MOUSEDX_3 MOUSEY_-7 MOUSEDY_0 ", 12, -7},
        {"MOUSEY_40 ", -1, 40},
        {"MOUSEX_ MOUSEY_x", -1, -1},
        {"", -1, -1},
        {"MOUSEX_99999999999 MOUSEY_-99999999999", INT32_MAX, INT32_MIN},
    };
    for (const Case& c : cases)
    {
        int32_t x = -1;
        int32_t y = -1;
        InputDispatch::ParseMousePosition(&x, &y, c.text);
        EXPECT_EQ(x, c.x) << c.text;
        EXPECT_EQ(y, c.y) << c.text;
    }
}

TEST_F(Dispatch, AClickRunsTheFirstHandlerUpTheParentsWithTheClickedPathAsSender)
{
    struct Case
    {
        Entity* target;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        // The knob has no script: its parent's handler runs, told the knob was clicked.
        {knob_, Click("", LEFT_UP, 10, 20), "USE Scene.Door.Knob 10,20"},
        {knob_, Click("", RIGHT_UP, 10, 20), "INFO Scene.Door.Knob 10,20"},
        {door_, Click("", RIGHT_UP, 10, 20), "INFO Scene.Door 10,20"},
        {knob_, Click("LCONTROL_DOWN", LEFT_UP, 10, 20), "EVENT Scene.Door.Knob 10,20"},
    };
    for (const Case& c : cases)
    {
        // The position is the caller's: the handler does not read it from the text.
        EXPECT_EQ(input_->DispatchCursorPresent(c.target->GetHandle(), 10, 20, c.text.c_str()), 1);
        EXPECT_EQ(NewLines(), Lines{c.line}) << c.text;
    }
    // No button word: nothing to dispatch.
    EXPECT_EQ(input_->DispatchCursorPresent(knob_->GetHandle(), 0, 0, "  MOUSEX_1 MOUSEY_2 "), 0);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(Dispatch, EntitiesThatTakeNoInputArePassedOver)
{
    // An inactive child: its parent still takes the click.
    knob_->SetFlag(2, false);
    EXPECT_EQ(input_->DispatchCursorPresent(knob_->GetHandle(), 1, 1, Click("", LEFT_UP, 1, 1).c_str()), 1);
    EXPECT_EQ(NewLines(), Lines{"USE Scene.Door.Knob 1,1"});
    // Outside the input group the door is passed over and the click falls to the cursor entity, which is
    // outside the group too: nothing handles it.
    machine_->SetInputGroup("puzzle");
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 2, 2, Click("", LEFT_UP, 2, 2).c_str()), 0);
    EXPECT_TRUE(NewLines().empty());
    const uint8_t yes = 1;
    door_->AddAttribute("puzzle", VARIABLE_BOOLEAN, &yes, 0);
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 3, 3, Click("", LEFT_UP, 3, 3).c_str()), 1);
    EXPECT_EQ(NewLines(), Lines{"USE Scene.Door 3,3"});
}

TEST_F(Dispatch, ClicksOnNothingGoToTheCursorEntityOrTheObjectOnTheMouse)
{
    struct Case
    {
        const char* button;
        const char* keys;
        const char* line;
    };
    const Case cases[] = {
        {LEFT_UP, "", "USEMOUSE Cursor 4,5"},
        {RIGHT_UP, "", "INFOMOUSE Cursor 4,5"},
        {LEFT_UP, "X_DOWN", "EVENTMOUSE Cursor 4,5"},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(input_->DispatchCursorPresent(0, 4, 5, Click(c.keys, c.button, 4, 5).c_str()), 1);
        EXPECT_EQ(NewLines(), Lines{c.line});
    }

    // Carrying the coin: the door's USEWITH runs; a wall without handlers gives the coin's own USEMOUSE.
    cursor_->SetObjectOnMouse("Coin");
    EXPECT_EQ(cursor_->GetObjectOnMouse(), coin_->GetHandle());
    NewLines();
    Entity* wall = Add("Scene.Wall");
    EXPECT_EQ(input_->DispatchCursorPresent(knob_->GetHandle(), 6, 7, Click("", LEFT_UP, 6, 7).c_str()), 1);
    EXPECT_EQ(NewLines(), Lines{"USEWITH Scene.Door.Knob 6,7"});
    EXPECT_EQ(input_->DispatchCursorPresent(wall->GetHandle(), 6, 7, Click("", LEFT_UP, 6, 7).c_str()), 1);
    EXPECT_EQ(NewLines(), Lines{"USEMOUSE Coin 6,7"});
    // The coin has no INFOMOUSE: the click is still taken.
    EXPECT_EQ(input_->DispatchCursorPresent(0, 6, 7, Click("", RIGHT_UP, 6, 7).c_str()), 1);
    EXPECT_TRUE(NewLines().empty());

    // Without a cursor entity nothing takes a click on nothing.
    cursor_->SetObjectOnMouse(nullptr);
    SetText(sys_, "cursor", "");
    NewLines();
    EXPECT_EQ(input_->DispatchCursorPresent(0, 1, 1, Click("", LEFT_UP, 1, 1).c_str()), 0);
    EXPECT_TRUE(NewLines().empty());
}

TEST_F(Dispatch, TheCountersSwitchUserInputOff)
{
    const std::string click = Click("", LEFT_UP, 1, 1);
    input_->BeginUserDisable();
    EXPECT_FALSE(input_->IsUserEnabled());
    // Taken, but nothing runs.
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 1, 1, click.c_str()), 1);
    input_->DispatchCursorInOut(door_->GetHandle(), 1, 1, HANDLER_MOUSEIN);
    input_->DispatchInputEvent(door_->GetHandle(), 1, 1, "A_UP", HANDLER_ONKEY);
    // A user handler started some other way is dropped before it runs.
    EXPECT_EQ(machine_->ExecuteProcess(machine_->SpawnHandler(door_->GetHandle(), HANDLER_USE)), PS_SKIPPED);
    EXPECT_TRUE(NewLines().empty());
    input_->EndUserDisable();

    input_->DisableSystemInput();
    input_->DisableSystemInput();
    input_->EnableSystemInput();
    EXPECT_FALSE(input_->IsUserEnabled());
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 1, 1, click.c_str()), 1);
    EXPECT_TRUE(NewLines().empty());
    input_->EnableSystemInput();
    EXPECT_TRUE(input_->IsUserEnabled());
    input_->EnableSystemInput();
    EXPECT_EQ(NewLines(), Lines{"sysuser_enabled to (2) - corrected to 1"});
    EXPECT_EQ(input_->SystemEnabled(), 1);
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 1, 1, click.c_str()), 1);
    EXPECT_EQ(NewLines(), Lines{"USE Scene.Door 1,1"});
}

TEST_F(Dispatch, CursorInOutWalkUpButKeysAndMotionGoToTheReceiverOnly)
{
    input_->DispatchCursorInOut(knob_->GetHandle(), 3, 4, HANDLER_MOUSEIN);
    input_->DispatchCursorInOut(knob_->GetHandle(), 5, 6, HANDLER_MOUSEOUT);
    input_->DispatchCursorInOut(0, 5, 6, HANDLER_MOUSEOUT);
    EXPECT_EQ(NewLines(), (Lines{"MOUSEIN Scene.Door.Knob 3,4", "MOUSEOUT Scene.Door.Knob 5,6"}));

    input_->DispatchInputEvent(knob_->GetHandle(), 0, 0, "A_UP  MOUSEX_0 ", HANDLER_ONKEY);
    EXPECT_TRUE(NewLines().empty());
    input_->DispatchInputEvent(door_->GetHandle(), 7, 8, "A_UP  MOUSEX_7 ", HANDLER_ONKEY);
    EXPECT_EQ(NewLines(), Lines{"ONKEY Scene.Door 7,8"});
}

TEST_F(Dispatch, WorldEventsReachTheirDispatchersOrTheWaitingTell)
{
    const std::string click = Click("", LEFT_UP, 9, 8);
    const WorldEvent events[] = {
        {EVENT_MESSAGE_ENTITY, "CursorPresent", click.c_str(), knob_->GetHandle(), knob_->GetHandle()},
        {EVENT_MESSAGE_ENTITY, "CursorPresent", click.c_str(), 0, 0},
        {EVENT_MESSAGE_ENTITY, "CursorIn", "  MOUSEX_3 MOUSEDX_0 MOUSEY_4 ", door_->GetHandle(),
         door_->GetHandle()},
        {EVENT_MESSAGE_ENTITY, "Other", click.c_str(), door_->GetHandle(), door_->GetHandle()},
        {EVENT_KEY, "", "A_UP  MOUSEX_1 MOUSEDX_0 MOUSEY_2 ", 0, door_->GetHandle()},
        {EVENT_CALL, "", click.c_str(), door_->GetHandle(), door_->GetHandle()},
    };
    for (const WorldEvent& event : events)
        input_->HandleInputEvent(event);
    EXPECT_EQ(NewLines(), (Lines{"USE Scene.Door.Knob 9,8", "USEMOUSE Cursor 9,8", "MOUSEIN Scene.Door 3,4",
                                 "ONKEY Scene.Door 1,2"}));

    // A tell that waits takes the click instead, from the frame after the tell's own.
    input_->Tell().waiting = 1;
    input_->Tell().start_frame = frame_;
    input_->HandleInputEvent(events[0]);
    EXPECT_EQ(NewLines(), Lines{"USE Scene.Door.Knob 9,8"});
    ++frame_;
    input_->HandleInputEvent(events[4]);
    EXPECT_EQ(input_->Tell().waiting, 0);
    // This world has no tell label to hide.
    EXPECT_EQ(NewLines(), Lines{"tell_label not found."});
}

TEST_F(Dispatch, AnInputHandlerThatStartsEndsAnInterruptibleScript)
{
    // A function that asks to be interrupted and waits; the reap arms the request.
    AddFunction(sys_, "cutscene", R"(
        set_interrupt
    again:
        yield
        jmp again
    )");
    const int index = Run("_Sys.cutscene");
    ASSERT_GE(index, 0);
    machine_->InterpreterPass();
    EXPECT_EQ(machine_->GetProcess(index)->state, ACTIVE);
    EXPECT_EQ(input_->DispatchCursorPresent(door_->GetHandle(), 1, 1, Click("", LEFT_UP, 1, 1).c_str()), 1);
    EXPECT_NE(machine_->GetProcess(index)->state, ACTIVE);
    const Lines lines = NewLines();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "USE Scene.Door 1,1");
}

} // namespace
