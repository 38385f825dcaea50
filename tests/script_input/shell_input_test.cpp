// The game shell with its input installed: a click delivered as the World delivers it runs the handler up
// the parents, and a tell said by a script takes the next click and lets the script go on at the next tick.

#include "engine/script/shell/game_shell.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "engine/world/variable_value.h"
#include "engine/world/world_event.h"
#include "tools/script_assembler/script_assembler.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using Lines = std::vector<std::string>;

// A left button release at 15,25. The USE handler of the first test prints these two coordinates,
// and the second test uses the same text to end a tell.
const char* const CLICK = "  MOUSELEFT_UP MOUSEX_15 MOUSEDX_0 MOUSEY_25 MOUSEDY_0 MOUSEWHEEL_0 ";

class ShellWithInput : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
            return;
        shell_ = std::make_unique<GameShell>(*world_, [] { return false; });
    }
    void TearDown() override
    {
        // The shell was built on the world, so it has to go before the base fixture takes the
        // world down.
        shell_.reset();
        WorldFixture::TearDown();
    }

    void AddCode(Entity* entity, const char* name, const std::string& source)
    {
        std::vector<uint8_t> bytes;
        std::string errors;
        // A failed assertion leaves only this helper: the entity gets no code and the test body
        // runs on, already marked as failed.
        ASSERT_TRUE(script_asm::Assemble(source, bytes, errors)) << errors;
        AddScriptCode(entity, name, bytes);
    }
    void SetText(Entity* entity, const char* name, const char* text)
    {
        const EngineString value(text);
        // This adds the attribute without looking for an existing one, so call it once per name on
        // an entity.
        entity->AddAttribute(name, VARIABLE_STRING, &value, 0);
    }
    Lines ScriptLines()
    {
        Lines lines;
        // Lines that begin with "--" are dropped; the rest are kept whole, because Logged compares
        // complete lines.
        for (const std::string& line : LogLines("Script.log"))
            if (line.find("--") != 0)
                lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string& line)
    {
        // The search covers the whole log, not just what is new. A check that a line is absent
        // therefore has to come before the step that writes it, as with "after" below.
        for (const std::string& logged : ScriptLines())
            if (logged == line)
                return true;
        return false;
    }

    std::unique_ptr<GameShell> shell_;
};

TEST_F(ShellWithInput, AClickEventRunsTheHandlerUpTheParents)
{
    Entity* door = world_->GetRoot()->AddChild("Scene")->AddChild("Door");
    Entity* knob = door->AddChild("Knob");
    AddCode(door, "_main",
            ".kind handler\n.literal f \"USE %s %d,%d\"\non USE\n    caller_name\n    mouse_x\n"
            "    mouse_y\n    push_string f\n    print 4\n    end\nend_on\n    end\n");
    ASSERT_TRUE(shell_->Machine().RegisterObject(door->GetHandle(), 0, 0));
    // The event names the Knob, which has no handler of its own. The Door's USE handler answers,
    // yet the expected line carries the Knob's path, since caller_name gives the entity that was
    // clicked.
    WorldEvent click(EVENT_MESSAGE_ENTITY, "CursorPresent", CLICK, knob->GetHandle(), knob->GetHandle());
    shell_->HandleEvent(click);
    EXPECT_TRUE(Logged("USE Scene.Door.Knob 15,25"));
}

TEST_F(ShellWithInput, ATellTakesTheNextClickAndTheScriptGoesOn)
{
    Entity* sys = world_->GetRoot()->AddChild("_Sys");
    SetText(sys, "tell_label", "Tell");
    Entity* label = world_->GetRoot()->AddChild("Tell");
    label->AddComponent("Label2D");
    // The flag is cleared first so that finding it set after the script has run shows that the
    // tell set it.
    label->SetFlag(0, false);
    AddCode(sys, "talk",
            ".literal hi \"Hi\"\n.literal after \"after\"\n    push_string hi\n    tell\n"
            "    push_string after\n    print 1\n    end\n");
    uint32_t code = 0;
    const EntityHandle entity = shell_->Machine().Host().ResolveCodeName("_Sys.talk", &code);
    // The process runs at once, without a tick, and stops at the tell; its second print is still
    // ahead.
    shell_->Machine().ExecuteProcess(
        shell_->Machine().SpawnProcess(entity, code, 0, FUNCTION_CALL, 0, nullptr));
    EXPECT_TRUE(label->GetFlag(0));

    // Both handles are 0, so the click hits no entity. It ends the tell all the same.
    WorldEvent click(EVENT_MESSAGE_ENTITY, "CursorPresent", CLICK, 0, 0);
    shell_->Tick();
    EXPECT_FALSE(Logged("after"));
    // The click clears the label's flag right away, inside HandleEvent, but the script prints
    // "after" only when the next tick runs it.
    shell_->HandleEvent(click);
    EXPECT_FALSE(label->GetFlag(0));
    shell_->Tick();
    EXPECT_TRUE(Logged("after"));
}

} // namespace
