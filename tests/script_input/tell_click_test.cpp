// A click or key that ends a waiting tell belongs to the tell: the handler that said the tell goes on, and the
// other events the same input brings in that frame start nothing.

#include "engine/world/entity.h"
#include "engine/world/world_event.h"
#include "script_input/input_fixture.h"

#include <gtest/gtest.h>

namespace
{
using Lines = std::vector<std::string>;

const char* const CLICK = "  MOUSELEFT_UP MOUSEX_5 MOUSEDX_0 MOUSEY_6 MOUSEDY_0 MOUSEWHEEL_0 ";

class TellClick : public InputFixture
{
  protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (world_ == nullptr)
            return;
        Entity* sys = Add("_Sys");
        SetText(sys, "tell_label", "Tell");
        SetInt(sys, "tell_speed", 0);
        SetText(sys, "tell_sound", "Voice");
        Add("Tell")->AddComponent("Label2D");
        Add("Voice")->AddComponent("Sound");
        // As a door's USE in a game: interruptible (a click elsewhere would end it), and the tell is said by a
        // handler it calls.
        door_ = Add("Hall.Door");
        AddHandlers(door_, ".literal line \"locked\"\n.literal after \"tell done\"\n.name door \"Hall.Door\"\n"
                           "on USE\n    set_interrupt\n    push_var8 door\n    call_handler TRAPOUT\n"
                           "    push_string after\n    print 1\n    end\nend_on\n"
                           "on TRAPOUT\n    push_string line\n    tell\n    end\nend_on\n    end\n");
        hud_ = Add("Hud");
        AddHandlers(hud_, Reporting({"ONKEY"}));
        NewLines();
    }

    void Deliver(uint8_t kind, EntityHandle entity)
    {
        const bool cursor = kind == EVENT_MESSAGE_ENTITY;
        WorldEvent event(kind, cursor ? "CursorPresent" : "", CLICK, cursor ? entity : 0, cursor ? 0 : entity);
        input_->HandleInputEvent(event);
    }
    // One click as the World delivers it: the key scanner's event to the Hud and a message for the door.
    void Click(bool key_event_first)
    {
        if (key_event_first)
            Deliver(EVENT_KEY, hud_->GetHandle());
        Deliver(EVENT_MESSAGE_ENTITY, door_->GetHandle());
        if (!key_event_first)
            Deliver(EVENT_KEY, hud_->GetHandle());
    }

    Entity* door_ = nullptr;
    Entity* hud_ = nullptr;
};

TEST_F(TellClick, TheClickThatEndsATellIsTakenByItAndTheSpeakerGoesOn)
{
    for (bool key_event_first : {true, false})
    {
        SCOPED_TRACE(key_event_first ? "key event first" : "cursor message first");
        Deliver(EVENT_MESSAGE_ENTITY, door_->GetHandle());
        NextFrame();
        NextFrame();
        ASSERT_TRUE(input_->IsTellWaiting());
        EXPECT_EQ(NewLines(), Lines{});

        Click(key_event_first);
        EXPECT_FALSE(input_->IsTellWaiting());
        // The called handler that told goes on in the next pass, its caller in the pass after.
        NextFrame();
        NextFrame();
        EXPECT_EQ(NewLines(), Lines{"tell done"});

        // The next frame's input is the player's again.
        Deliver(EVENT_KEY, hud_->GetHandle());
        EXPECT_EQ(NewLines(), Lines{"ONKEY Hud 5,6"});
        NextFrame();
    }
}

} // namespace
