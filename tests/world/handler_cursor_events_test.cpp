// The events that the cursor, key and motion kinds make of the frame's input and the scanner's hit lists:
// kinds, names, texts, senders and receivers, and their order.

#include "engine/host/services/input/mouse_input.h"
#include "engine/world/cursor_picking.h"
#include "world/handlers_a_scene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A game shell that writes every input and entity-message event it gets as "<kind> <name> <sender> ->
// <receiver>" (presence events are the World's, not these kinds').
class EventLog : public GameShellLink
{
  public:
    EventLog(World& world, std::vector<std::string>& lines, std::vector<std::string>& texts)
        : world_(world), lines_(lines), texts_(texts)
    {
    }
    void HandleEvent(WorldEvent& event) override
    {
        if (event.kind < EVENT_KEY)
        {
            return;
        }
        lines_.push_back(std::to_string(event.kind) + " " + event.name.CStr() + " " + PathOf(event.sender) +
                         " -> " + PathOf(event.receiver));
        texts_.push_back(event.message.CStr());
    }

  private:
    std::string PathOf(EntityHandle handle)
    {
        return handle == 0 ? "0" : world_.GetEntityPath(handle).CStr();
    }

    World& world_;
    std::vector<std::string>& lines_;
    std::vector<std::string>& texts_;
};

typedef std::vector<std::string> Lines;

class CursorEvents : public HandlerScene
{
  protected:
    void SetUp() override
    {
        HandlerScene::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        world_->SetGameShell(std::unique_ptr<GameShellLink>(new EventLog(*world_, events_, texts_)));
        settings_ = Add("Scanner", {"CursorScanner"});
        SetBool(settings_, "only_top_one", false);
        scanner_ = FindCursorScanner(*world_);
        mouse_ = core_->GetMouse();
        ASSERT_NE(mouse_, nullptr);
        world_->Play(false);
    }

    Entity* AddTarget(const char* name, float x, std::initializer_list<const char*> kinds)
    {
        Entity* target = Add(name, kinds);
        SetVector(target, "position", {x, 0});
        SetFloat(target, "width", 100);
        SetFloat(target, "height", 100);
        Refresh(target, "Node2D");
        return target;
    }

    // The mouse at (x, y) design pixels; with click, the left button was released in this update.
    void Mouse(float x, float y, bool click)
    {
        MouseSample sample = {};
        sample.cursor_x = x * core_->GetViewWidth() / core_->GetDesignWidth();
        sample.cursor_y = y * core_->GetViewWidth() / core_->GetDesignWidth();
        if (click)
        {
            sample.buttons[0] = true;
            mouse_->Apply(sample, core_->GetInputGeometry(), now_ += 1000);
            sample.buttons[0] = false;
        }
        mouse_->Apply(sample, core_->GetInputGeometry(), now_ += 1000);
    }

    // One scan at the mouse, then the event kinds' frame event, as the frame's first pass runs them.
    void Pass()
    {
        float x = 0;
        float y = 0;
        mouse_->GetPosition(&x, &y);
        updateSceneGraph();
        scanner_->Scan(x, y);
        WorldEvent frame(EVENT_CALL, "", "", 0, 0);
        world_->GetComponentType(31)->OnMessage(MSG_NOTICE, COMPONENT_NONE, &frame);
        world_->GetComponentType(32)->OnMessage(MSG_NOTICE, COMPONENT_NONE, &frame);
    }

    Lines TakeEvents()
    {
        Lines taken;
        taken.swap(events_);
        texts_.clear();
        return taken;
    }

    Entity* settings_ = nullptr;
    CursorScannerKind* scanner_ = nullptr;
    MouseInput* mouse_ = nullptr;
    int32_t now_ = 0;
    Lines events_;
    Lines texts_;
};

TEST_F(CursorEvents, AClickOnNothingSendsOneEventWithTheJoinedTexts)
{
    AddTarget("Far", 500, {"Node2D", "Billboard2D", "CursorPresent"});
    Mouse(10, 10, true);
    Pass();
    EXPECT_EQ(events_, (Lines{"6 CursorPresent 0 -> 0"}));
    ASSERT_EQ(mouse_->GetButtonText(), EngineString(" MOUSELEFT_UP"));
    // The empty key text, a blank, the button text with its own leading blank, a blank, the position text.
    ASSERT_EQ(texts_.size(), 1u);
    EXPECT_EQ(texts_[0], std::string("  MOUSELEFT_UP ") + mouse_->GetEventText().CStr());
    EXPECT_EQ(texts_[0].rfind("  MOUSELEFT_UP MOUSEX_10 ", 0), 0u) << texts_[0];
}

TEST_F(CursorEvents, ClicksGoToEveryHitAndPlainMovesOnlyEnterAndLeave)
{
    AddTarget("Door", 0, {"Node2D", "Billboard2D", "CursorPresent"});
    // Without CursorPresent the entity is picked all the same and hears of clicks too.
    AddTarget("Window", 0, {"Node2D", "Billboard2D", "CursorInOut"});
    Mouse(50, 50, false);
    Pass();
    EXPECT_EQ(TakeEvents(), (Lines{"6 CursorIn Window -> Window"})) << "no click text, no CursorPresent";
    Mouse(50, 50, true);
    Pass();
    EXPECT_EQ(TakeEvents(), (Lines{"6 CursorPresent Door -> Door", "6 CursorPresent Window -> Window"}));
}

TEST_F(CursorEvents, MovingFromOneEntityToAnotherLeavesTheFirstBeforeEnteringTheSecond)
{
    AddTarget("A", 0, {"Node2D", "Billboard2D", "CursorInOut"});
    AddTarget("B", 200, {"Node2D", "Billboard2D", "CursorInOut"});
    const struct
    {
        float x;
        Lines events;
    } steps[] = {
        {50, {"6 CursorIn A -> A"}},
        {60, {}}, // still over A: nothing between entering and leaving
        {250, {"6 CursorOut A -> A", "6 CursorIn B -> B"}},
        {500, {"6 CursorOut B -> B"}},
        {600, {}},
    };
    for (const auto& step : steps)
    {
        Mouse(step.x, 50, false);
        Pass();
        EXPECT_EQ(TakeEvents(), step.events) << "at " << step.x;
    }
}

TEST_F(CursorEvents, AReceiverPathTakesTheEventsWithTheEntityAsSender)
{
    Add("Door", {});
    Entity* handle = AddTarget("Handle", 0, {"Node2D", "Billboard2D", "CursorInOut"});
    SetText(handle, "receiver_path", "Door");
    Entity* lost = AddTarget("Lost", 200, {"Node2D", "Billboard2D", "CursorInOut"});
    SetText(lost, "receiver_path", "Nowhere");
    Mouse(50, 50, false);
    Pass();
    Mouse(250, 50, false);
    Pass();
    Mouse(500, 50, false);
    Pass();
    // The path that names nothing silences the events; the states still follow the cursor.
    EXPECT_EQ(TakeEvents(), (Lines{"6 CursorIn Handle -> Door", "6 CursorOut Handle -> Door"}));
    EXPECT_EQ(GetInt(lost, "@new_state") & 0xFF, 0);
}

TEST_F(CursorEvents, EveryKeyScannerHearsTheFramesKeysAndEveryMotionScannerTheMouse)
{
    Add("First", {"KeyScanner", "MotionScanner"});
    Add("Second", {"KeyScanner"});
    Entity* hidden = Add("Hidden", {"KeyScanner"});
    hidden->SetFlag(FLAG_PRESENT, false);
    TakeEvents();
    // A key held in one update is released by the frame's own.
    Keys({30}, 0);
    world_->Frame(true);
    Lines keys;
    for (size_t i = 0; i < events_.size(); ++i)
    {
        if (events_[i][0] == '3')
        {
            keys.push_back(events_[i]);
            EXPECT_EQ(texts_[i], std::string(world_->GetInputText().key_text.CStr()) + " " +
                                     world_->GetInputText().button_text.CStr() + " " +
                                     world_->GetInputText().mouse_text.CStr());
        }
    }
    EXPECT_EQ(keys, (Lines{"3  0 -> First", "3  0 -> Second"}));
    EXPECT_FALSE(world_->GetInputText().key_text.IsEmpty());

    // The mouse event goes to the motion scanner alone.
    WorldEvent motion(EVENT_MOUSE, "", " MOUSEX_1 ", 0, 0);
    TakeEvents();
    ComponentType* motion_kind = world_->GetComponentType(34);
    ComponentType* key_kind = world_->GetComponentType(33);
    motion_kind->OnMessage(MSG_NOTICE, (34u << 16) | 0, &motion);
    key_kind->OnMessage(MSG_NOTICE, (33u << 16) | 0, &motion);
    EXPECT_EQ(events_, (Lines{"4  0 -> First"}));
    EXPECT_EQ(texts_.back(), " MOUSEX_1 ");
}

TEST_F(CursorEvents, NothingIsPostedWhileTheWorldIsStopped)
{
    AddTarget("Door", 0, {"Node2D", "Billboard2D", "CursorPresent", "CursorInOut"});
    world_->Stop(false);
    Mouse(50, 50, true);
    Pass();
    EXPECT_TRUE(events_.empty());
}

} // namespace
