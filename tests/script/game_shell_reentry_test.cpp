// Processes started inside another process's instruction: the handlers that a script's write of "present",
// its reset_world or its tell starts run at once, and the script goes on as it was.

#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

class GameShellReentryTest : public GameShellFixture
{
  protected:
    // Hall.Door, whose RUN handler works on its own stack and locals and waits a frame with an entry left.
    void AddDoor(bool present)
    {
        // Render nodes, and with them presence events, exist below a present root.
        PresentRoot();
        Add("_Sys");
        AddScene("Hall", true);
        Show("Hall");
        Add("Hall.Door", present);
        AddScript("Hall.Door", "_main", R"(
            .kind handler
            .name mine "mine"
            .literal said "Hall.Door RUN"
            on RUN
                push_int8 99
                push_var8 mine
                assign
                push_string said
                print 1
                push_int8 1
                yield
                pop
                end
            end_on
            end
        )");
    }
    // "_Sys.go": a local and a stack entry made before the instruction given, printed after it; then a yield
    // and one more line.
    void AddWriter(const std::string& instruction)
    {
        AddScript("_Sys", "go", R"(
            .name count "count"
            .literal door "Hall.Door.present"
            .literal both "%d %d"
            .literal again "writer again"
                push_int8 7
                push_var8 count
                assign
                push_int8 40
            )" + instruction + R"(
                load8 count
                push_string both
                print 3
                yield
                push_string again
                print 1
                end
        )");
    }
    // The live process of the entity, -1 when none.
    int ProcessOf(const char* path)
    {
        for (int i = 0; i < PROCESS_COUNT; ++i)
        {
            const ScriptProcess* process = shell_->Machine().GetProcess(i);
            if (process->state != FREE && process->entity == Handle(path))
                return i;
        }
        return -1;
    }
    void Go() { shell_->RunEntityFunction(Handle("_Sys"), "go", nullptr); }

    // The writer has printed its values intact, and neither it nor the door's handler links to the other.
    void ExpectWriterWentOn()
    {
        EXPECT_THAT(NewLines(), ElementsAre("RUN Hall.Door", "Hall.Door RUN", "40 7"));
        const int writer = ProcessOf("_Sys");
        const int door = ProcessOf("Hall.Door");
        ASSERT_GE(writer, 0);
        ASSERT_GE(door, 0);
        ScriptMachine& machine = shell_->Machine();
        EXPECT_EQ(machine.GetProcess(writer)->state, ACTIVE);
        EXPECT_EQ(machine.GetProcess(writer)->callee, NO_PROCESS);
        EXPECT_EQ(machine.GetProcess(door)->caller, NO_PROCESS);
        EXPECT_EQ(machine.CurrentProcess(), -1);
        shell_->Tick();
        EXPECT_THAT(NewLines(), ElementsAre("writer again"));
        EXPECT_EQ(ProcessOf("_Sys"), -1);
        EXPECT_EQ(ProcessOf("Hall.Door"), -1);
    }
};

TEST_F(GameShellReentryTest, AScriptThatShowsAnEntityByItsPresentVariableGoesOnAsItWas)
{
    AddDoor(false);
    AddWriter("push_int8 1\npush_var8 door\nassign\n");
    world_->Play(false);
    NewLines();
    Go();
    ExpectWriterWentOn();
}

TEST_F(GameShellReentryTest, AScriptThatResetsTheWorldGoesOnAsItWas)
{
    // Present when the game started: the reset shows it again.
    AddDoor(true);
    AddWriter("push_var8 door\nreset_world\n");
    world_->Play(false);
    shell_->Tick();
    world_->FindEntityByPath("Hall.Door")->SetFlag(FLAG_PRESENT, false);
    NewLines();
    Go();
    ExpectWriterWentOn();
}

TEST_F(GameShellReentryTest, ATellWhoseLabelHasARunHandlerKeepsItsSpeakerWaiting)
{
    PresentRoot();
    Add("_Sys");
    const EngineString label_name("Tell");
    world_->FindEntityByPath("_Sys")->AddAttribute("tell_label", VARIABLE_STRING, &label_name, 0);
    // Speed 0: only input ends the tell.
    const int32_t speed = 0;
    world_->FindEntityByPath("_Sys")->AddAttribute("tell_speed", VARIABLE_INTEGER, &speed, 0);
    Add("Tell", false)->AddComponent("Label2D");
    AddHandlers("Tell", {"RUN"});
    AddScript("_Sys", "talk", R"(
        .literal said "Hello"
        .literal after "after"
            push_string said
            tell
            push_string after
            print 1
            end
    )");
    world_->Play(false);
    NewLines();
    shell_->RunEntityFunction(Handle("_Sys"), "talk", nullptr);
    EXPECT_THAT(NewLines(), ElementsAre("_Sys.tell_sound not found.", "RUN Tell", "Tell RUN"));
    const int speaker = ProcessOf("_Sys");
    ASSERT_GE(speaker, 0);
    EXPECT_EQ(shell_->Machine().GetProcess(speaker)->state, PASSIVE);
    EXPECT_EQ(shell_->Input().Tell().waiting_process, speaker);

    shell_->Tick();
    EXPECT_THAT(NewLines(), IsEmpty());
    EXPECT_TRUE(
        shell_->Input().AdvanceTell("MOUSELEFT_UP MOUSEX_1 MOUSEDX_0 MOUSEY_1 MOUSEDY_0 MOUSEWHEEL_0 "));
    EXPECT_EQ(shell_->Machine().GetProcess(speaker)->state, ACTIVE);
    shell_->Tick();
    EXPECT_THAT(NewLines(), ElementsAre("after"));
}

} // namespace
