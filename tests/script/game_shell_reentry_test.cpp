// Processes started inside another process's instruction: the handlers that a script's write of "present",
// its reset_world or its tell starts run at once, and the script goes on as it was, or stops there when a
// handler's new game or load has ended it.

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

// A handler that a script's instruction starts begins a new game or loads one, which ends the script: its
// record is freed, and the new game's first function takes it. The script stops where its instruction ends,
// without a message, without running on in the record and without touching the process that now holds it.
// The instruction writes the entity's "present" (the handler runs inside it), is add_object (the runner
// shows the entity for it) or calls a function that writes "present" (which ends the caller too).
TEST_F(GameShellReentryTest, AScriptEndedByTheHandlerItsInstructionStartedStopsThere)
{
    const char* const WRITES_PRESENT = "push_int8 1\npush_var8 present\nassign\n";
    struct Case
    {
        const char* door;
        const char* instruction;
        const char* handler;
        // The lines of the script's run, and of the next frame's.
        std::vector<std::string> now;
        std::vector<std::string> next;
        // The new game's function waits in the script's record.
        bool record_taken;
    };
    const Case cases[] = {
        {"Starter",
         WRITES_PRESENT,
         "new_game\n",
         {"RUN Hall.Starter", "------------------", "Command: new_game.", "------------------", "after 1",
          "Starter goes on"},
         {"after 2"},
         true},
        {"Adder",
         "push_var8 door\nadd_object\n",
         "new_game\n",
         {"RUN Hall.Adder", "------------------", "Command: new_game.", "------------------", "after 1",
          "Adder goes on"},
         {"after 2"},
         true},
        {"Caller",
         "push_var8 inner\ncall 0\npop_params\n",
         "new_game\n",
         {"RUN Hall.Caller", "------------------", "Command: new_game.", "------------------", "after 1",
          "Caller goes on"},
         {"after 2"},
         true},
        {"Loader",
         WRITES_PRESENT,
         "push_int8 0\nload_game\n",
         {"RUN Hall.Loader"},
         {"------------------", "Command: load_game.", "------------------", "Loader goes on"},
         false},
    };
    PresentRoot();
    Add("_Sys");
    AddScene("Hall", true);
    Show("Hall");
    // The new game's first function: it takes the first free record and waits a frame there.
    AddScript("_Sys", "new_game_after", R"(
        .literal one "after 1"
        .literal two "after 2"
            push_string one
            print 1
            yield
            push_string two
            print 1
            end
    )");
    for (const Case& c : cases)
    {
        const std::string name = c.door;
        const std::string door = "Hall." + name;
        Add(door, false);
        AddScript(door, "_main",
                  ".kind handler\n.literal said \"" + name + " goes on\"\non RUN\n" + c.handler +
                      "push_string said\nprint 1\nend\nend_on\nend\n");
        const std::string present = ".literal present \"" + door + ".present\"\n";
        AddScript("_Sys", (name + "_inner").c_str(), present + WRITES_PRESENT + "end\n");
        AddScript("_Sys", c.door,
                  ".name count \"count\"\n.name door \"" + door + "\"\n.name inner \"_Sys." + name +
                      "_inner\"\n" + present + ".literal both \"%d %d\"\n" + R"(
                push_int8 7
                push_var8 count
                assign
                push_int8 40
            )" + c.instruction +
                      R"(
                load8 count
                push_string both
                print 3
                yield
                end
        )");
    }
    world_->Play(false);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.door);
        NewLines();
        shell_->RunEntityFunction(Handle("_Sys"), c.door, nullptr);
        EXPECT_EQ(NewLines(), c.now);
        EXPECT_EQ(ProcessOf("_Sys") == 0, c.record_taken);
        EXPECT_EQ(shell_->Machine().CurrentProcess(), -1);
        shell_->Tick();
        EXPECT_EQ(NewLines(), c.next);
        EXPECT_EQ(ProcessOf("_Sys"), -1);
        EXPECT_EQ(ProcessOf(("Hall." + std::string(c.door)).c_str()), -1);
    }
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
