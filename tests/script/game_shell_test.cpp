#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace
{

class GameShellTest : public GameShellFixture
{
};

TEST_F(GameShellTest, ANewGameWritesItsBannerRunsTheSystemFunctionsAndPresentsTheScene)
{
    Add("_Sys");
    AddScript("_Sys", "new_game_after", Printing("after"));
    AddScript("_Sys", "main", Printing("main"));
    AddScene("Hall", true);
    AddHandlers("Hall", {"RUN"});
    Add("Hall.Door");
    AddHandlers("Hall.Door", {"RUN", "USE"});
    // Not present: its RUN handler is not started.
    Add("Hall.Box", false);
    AddHandlers("Hall.Box", {"RUN"});
    Show("Hall");

    world_->Play(false);
    // Each RUN handler is announced as it is spawned, and all are spawned before the first runs.
    EXPECT_THAT(ScriptLines(), ElementsAre("-----------------", "New game started.", "-----------------", "after",
                                           "main", "RUN Hall", "RUN Hall.Door", "Hall RUN", "Hall.Door RUN"));
}

TEST_F(GameShellTest, MissingSystemFunctionsAreSkippedSilently)
{
    Add("_Sys");
    AddScene("Hall", true);
    Show("Hall");
    world_->Play(false);
    EXPECT_THAT(ScriptLines(), ElementsAre("-----------------", "New game started.", "-----------------"));
}

TEST_F(GameShellTest, ResumingAfterAPauseLeavesProcessesAndScenesAlone)
{
    Add("_Sys");
    // main yields a frame at a time, printing each time it goes on.
    AddScript("_Sys", "main", R"(
        .literal text "tick"
        again:
            push_string text
            print 1
            yield
            jmp again
    )");
    AddScene("Hall", true);
    Show("Hall");
    world_->Play(false);
    shell_->PushScene("Cellar");
    NewLines();
    world_->Pause();
    world_->Play(false);
    EXPECT_THAT(NewLines(), IsEmpty());
    EXPECT_EQ(shell_->SceneStackTop(), 0);
    shell_->Tick();
    EXPECT_THAT(NewLines(), ElementsAre("tick"));
}

TEST_F(GameShellTest, ASceneChangeTakesTwoTicks)
{
    Add("_Sys");
    AddScript("_Sys", "go", R"(
        .name cellar "Cellar"
        push_var8 cellar
        run_scene
        end
    )");
    AddScene("Hall", true);
    AddHandlers("Hall", {"RUN", "STOP"});
    Add("Hall.Door");
    AddHandlers("Hall.Door", {"RUN", "STOP"});
    // The presentation walks every present entity of the tree: a scene not shown is kept not present.
    AddScene("Cellar", false);
    AddHandlers("Cellar", {"RUN", "STOP"});
    Show("Hall");
    world_->Play(false);
    NewLines();

    shell_->RunFunction(Handle("_Sys"), world_->GetRoot()->FindChild("_Sys")->FindVariableCode("go", 0), nullptr);
    EXPECT_EQ(std::string(shell_->PendingScene().CStr()), "Cellar");
    // First Tick: the camera moves to the new scene and the old one is sent STOP, its own last.
    shell_->Tick();
    EXPECT_THAT(NewLines(), ElementsAre("STOP Hall.Door", "STOP Hall", "Hall.Door STOP", "Hall STOP"));
    EXPECT_EQ(Handle("Cellar.EditorCamera"), [&] {
        EntityIdValue camera;
        world_->GetRoot()->GetValue(world_->GetRoot()->FindVariableCode("camera", 0), &camera);
        return camera.handle;
    }());
    EXPECT_TRUE(shell_->IsUnpresented());
    EXPECT_EQ(shell_->SceneSwitchCount(), 1);
    // The viewport follows in the next frame; the second Tick presents the new scene.
    FollowCamera();
    shell_->Tick();
    // The scene's own RUN first, then the present entities of the tree.
    EXPECT_THAT(NewLines(),
                ElementsAre("RUN Cellar", "RUN Hall", "RUN Hall.Door", "Cellar RUN", "Hall RUN", "Hall.Door RUN"));
    EXPECT_FALSE(shell_->IsUnpresented());
    // The next quiet Tick ends the switch.
    shell_->Tick();
    EXPECT_EQ(shell_->SceneSwitchCount(), 0);
    EXPECT_THAT(NewLines(), IsEmpty());
}

TEST_F(GameShellTest, ScenesCalledFromScriptsReturnToTheirCaller)
{
    Add("_Sys");
    AddScript("_Sys", "visit", R"(
        .name cellar "Cellar"
        push_var8 cellar
        call_scene
        end
    )");
    AddScene("Hall", true);
    AddScene("Cellar", false);
    AddScript("Cellar", "_main", R"(
        .kind handler
        on RUN
            return_scene
            end
        end_on
        end
    )");
    Show("Hall");
    world_->Play(false);
    shell_->RunFunction(Handle("_Sys"), world_->GetRoot()->FindChild("_Sys")->FindVariableCode("visit", 0), nullptr);
    // The call keeps the scene it leaves.
    ASSERT_EQ(shell_->SceneStackTop(), 0);
    EXPECT_STREQ(shell_->SceneAt(0), "Hall");
    shell_->Tick();
    FollowCamera();
    EXPECT_EQ(std::string(shell_->CurrentSceneName().CStr()), "Cellar");
    // Presenting Cellar runs its RUN, which returns at once: the same Tick switches back.
    shell_->Tick();
    EXPECT_EQ(shell_->SceneStackTop(), -1);
    EXPECT_EQ(shell_->SceneSwitchCount(), 2);
    FollowCamera();
    shell_->Tick();
    EXPECT_EQ(std::string(shell_->CurrentSceneName().CStr()), "Hall");
    EXPECT_FALSE(shell_->IsUnpresented());
}

TEST_F(GameShellTest, TheEleventhScenePushOverflowsAndTheNextReturnHasNothingToReturnTo)
{
    AddScene("Hall", true);
    Show("Hall");
    world_->Play(false);
    NewLines();
    for (int i = 0; i < GameShell::SCENE_STACK_SIZE; ++i)
    {
        shell_->CallScene(("Room" + std::to_string(i)).c_str());
        EXPECT_EQ(shell_->SceneStackTop(), i);
    }
    EXPECT_THAT(NewLines(), IsEmpty());
    shell_->CallScene("Attic");
    EXPECT_THAT(NewLines(), ElementsAre("Call Scene Stack Overflow."));
    EXPECT_EQ(shell_->SceneStackTop(), -1);
    // The call still switches.
    EXPECT_EQ(std::string(shell_->PendingScene().CStr()), "Attic");
    EXPECT_FALSE(shell_->ReturnScene(false));
    EXPECT_THAT(NewLines(), ElementsAre("Cannot return to previous Scene of Hall."));
}

TEST_F(GameShellTest, ReturnTakesTheTopOrTheBottomScene)
{
    AddScene("Hall", true);
    world_->Play(false);
    shell_->PushScene("A");
    shell_->PushScene("B");
    shell_->PushScene("C");
    EXPECT_TRUE(shell_->ReturnScene(false));
    EXPECT_EQ(std::string(shell_->PendingScene().CStr()), "C");
    EXPECT_EQ(shell_->SceneStackTop(), 1);
    EXPECT_TRUE(shell_->ReturnScene(true));
    EXPECT_EQ(std::string(shell_->PendingScene().CStr()), "A");
    EXPECT_EQ(shell_->SceneStackTop(), -1);
    // EnterScene drops the stack.
    shell_->PushScene("D");
    shell_->EnterScene("E");
    EXPECT_EQ(shell_->SceneStackTop(), -1);
}

TEST_F(GameShellTest, ASceneThatKeepsSwitchingPollsF12EveryHundredSwitches)
{
    Add("_Sys");
    AddScene("Hall", true);
    // Its RUN asks for the same scene again at once.
    AddScript("Hall", "_main", R"(
        .kind handler
        .name hall "Hall"
        on RUN
            push_var8 hall
            run_scene
            end
        end_on
        end
    )");
    Show("Hall");
    world_->Play(false);
    // F12 is held; the interpreter's own poll of it (every 100 instructions) is told no, so that only the
    // switch counter's poll can stop the scripts.
    f12_from_switch_ = true;
    int ticks = 0;
    while (!shell_->IsInterpreterStopped() && ticks < 1000)
    {
        shell_->Tick();
        ++ticks;
    }
    // Switch n happens at the Tick that also presents switch n - 1; the 100th polls F12.
    EXPECT_EQ(ticks, 100);
    EXPECT_EQ(shell_->SceneSwitchCount(), 1);
    EXPECT_EQ(shell_->FrameCounter(), 100u);
    // The next Tick presents again (its handler yields at once, asking for nothing); the one after runs the
    // scheduler, which sees the stop and pauses the world.
    shell_->Tick();
    EXPECT_FALSE(world_->IsPaused());
    shell_->Tick();
    EXPECT_TRUE(world_->IsPaused());
    EXPECT_FALSE(shell_->IsInterpreterStopped());
}

TEST_F(GameShellTest, PresenceEventsStartHandlersUnlessTheShellIsUnpresented)
{
    AddScene("Hall", true);
    Add("Hall.Door");
    AddHandlers("Hall.Door", {"RUN", "STOP"});
    Show("Hall");
    world_->Play(false);
    NewLines();
    const EntityHandle door = Handle("Hall.Door");
    WorldEvent present(EVENT_PRESENT, "", "", 0, door);
    WorldEvent unpresent(EVENT_UNPRESENT, "", "", 0, door);
    shell_->SetUnpresented(true);
    shell_->HandleEvent(present);
    shell_->HandleEvent(unpresent);
    EXPECT_THAT(NewLines(), IsEmpty());
    shell_->SetUnpresented(false);
    shell_->HandleEvent(present);
    shell_->HandleEvent(unpresent);
    EXPECT_THAT(NewLines(), ElementsAre("RUN Hall.Door", "Hall.Door RUN", "STOP Hall.Door", "Hall.Door STOP"));
}

TEST_F(GameShellTest, ACallEventRunsTheReceiversScriptCodeVariable)
{
    Add("Weather");
    AddScript("Weather", "WeatherMain", Printing("weather main"));
    const int32_t number = 3;
    world_->FindEntityByPath("Weather")->AddAttribute("Plain", VARIABLE_INTEGER, &number, 0);
    world_->Play(false);
    NewLines();
    WorldEvent call(EVENT_CALL, "WeatherMain", "", 0, Handle("Weather"));
    shell_->HandleEvent(call);
    // A variable that holds no script code, a missing name and no receiver run nothing.
    WorldEvent plain(EVENT_CALL, "Plain", "", 0, Handle("Weather"));
    WorldEvent missing(EVENT_CALL, "Nothing", "", 0, Handle("Weather"));
    WorldEvent nobody(EVENT_CALL, "WeatherMain", "", 0, 0);
    shell_->HandleEvent(plain);
    shell_->HandleEvent(missing);
    shell_->HandleEvent(nobody);
    EXPECT_THAT(NewLines(), ElementsAre("weather main"));
}

// A game whose primary camera sits right under the root, or that has none, shows the root as its scene: the
// RUN handlers of its present entities run and the player's input is on.
class RootSceneTest : public GameShellFixture, public ::testing::WithParamInterface<bool>
{
};

TEST_P(RootSceneTest, AGameWithoutASceneEntityPresentsTheRoot)
{
    Add("Door");
    AddHandlers("Door", {"RUN"});
    if (GetParam())
    {
        Add("EditorCamera");
        world_->SetViewport(VIEWPORT_PRIMARY, 0, Handle("EditorCamera"));
    }
    world_->Play(false);
    EXPECT_THAT(ScriptLines(), ElementsAre("-----------------", "New game started.", "-----------------",
                                           "RUN Door", "Door RUN"));
    EXPECT_TRUE(shell_->Input().IsUserEnabled());
}

INSTANTIATE_TEST_SUITE_P(CameraUnderTheRootOrNone, RootSceneTest, ::testing::Bool());

TEST_F(GameShellTest, FindEntityTakesAnEmptyPathForTheRoot)
{
    Add("Hall");
    Add("Hall.Door");
    EXPECT_EQ(shell_->FindEntity(""), world_->GetRoot()->GetHandle());
    EXPECT_EQ(shell_->FindEntity(nullptr), world_->GetRoot()->GetHandle());
    EXPECT_EQ(shell_->FindEntity("Hall.Door"), Handle("Hall.Door"));
    EXPECT_EQ(shell_->FindEntity("Hall.Window"), 0u);
}

TEST_F(GameShellTest, StoppingTheWorldEmptiesProcessesAndScenes)
{
    Add("_Sys");
    AddScript("_Sys", "main", YIELDING_LOOP);
    AddScene("Hall", true);
    Show("Hall");
    world_->Play(false);
    shell_->PushScene("Cellar");
    int live = 0;
    for (int i = 0; i < PROCESS_COUNT; ++i)
        live += shell_->Machine().GetProcess(i)->state != FREE ? 1 : 0;
    EXPECT_EQ(live, 1);
    world_->Stop(false);
    for (int i = 0; i < PROCESS_COUNT; ++i)
        EXPECT_EQ(shell_->Machine().GetProcess(i)->state, FREE);
    EXPECT_EQ(shell_->SceneStackTop(), -1);
}

} // namespace
