// A small game played by the World's frame: scenes entered through the primary camera, handlers of the shown
// scene, and the tasks its handlers start.

#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

#include <algorithm>

using ::testing::ElementsAre;

namespace
{

class GamePlayTest : public GameShellFixture
{
  protected:
    // A scene entity with its camera, not present by itself: it shows while its camera is primary.
    static std::string Scene(const std::string& name, const std::string& inside)
    {
        return "<Entity name=\"" + name + "\" present=\"false\">\n<Entity name=\"EditorCamera\">\n"
               "<Component name=\"Node3D\"/>\n<Component name=\"Camera\"/>\n</Entity>\n" + inside + "</Entity>\n";
    }
    // The build: the root's primary view on the intro, "_Sys.main" and the scenes given.
    bool LoadGame(const std::string& main, const std::string& scenes)
    {
        return LoadBuild("<Root>\n<Component name=\"Root\"/>\n"
                         "<Component name=\"Viewport\" camera=\"Intro.EditorCamera\" viewport=\"VIEWPORT_PRIMARY\"/>\n"
                         "<Entity name=\"_Sys\">\n" + ScriptElement("main", main) + "\n</Entity>\n" +
                         Scene("Intro", "") + scenes + "</Root>\n");
    }
    void Frames(int count)
    {
        for (int i = 0; i < count; ++i)
        {
            clock_->Advance(20000);
            world_->Frame(true);
        }
    }
    int Count(const std::vector<std::string>& lines, const std::string& line)
    {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// A handler script printing "<name> RUN" when presented.
std::string PrintingRun(const std::string& name)
{
    return ".kind handler\n.literal t \"" + name + " RUN\"\non RUN\npush_string t\nprint 1\nend\nend_on\nend\n";
}

TEST_F(GamePlayTest, EnteringASceneRunsItsHandlersOnce)
{
    const std::string main = ".name hall \"Hall\"\n.literal go \"go\"\n"
                             "push_string go\nprint 1\nyield\npush_var8 hall\nrun_scene\nend\n";
    ASSERT_TRUE(LoadGame(main, Scene("Hall", "<Entity name=\"Crate\">\n" + ScriptElement("_main", PrintingRun("Crate")) +
                                                 "\n</Entity>\n" + ScriptElement("_main", PrintingRun("Hall")) + "\n")));
    world_->Play(false);
    Frames(8);
    const std::vector<std::string> lines = ScriptLines();
    EXPECT_EQ(Count(lines, "Hall RUN"), 1);
    EXPECT_EQ(Count(lines, "Crate RUN"), 1);
    EXPECT_EQ(std::string(shell_->CurrentSceneName().CStr()), "Hall");
}

TEST_F(GamePlayTest, LeavingASceneForAnotherRunsOnlyTheNewScenesHandlers)
{
    const std::string main = ".name hall \"Hall\"\npush_var8 hall\nrun_scene\nend\n";
    // The Hall goes on to the Garden a frame after it was entered.
    const std::string hall = ".kind handler\n.literal t \"Hall RUN\"\n.name garden \"Garden\"\n"
                             "on RUN\npush_string t\nprint 1\nyield\npush_var8 garden\nrun_scene\nend\nend_on\nend\n";
    ASSERT_TRUE(LoadGame(main, Scene("Hall", "<Entity name=\"Crate\">\n" + ScriptElement("_main", PrintingRun("Crate")) +
                                                 "\n</Entity>\n" + ScriptElement("_main", hall) + "\n") +
                                   Scene("Garden", ScriptElement("_main", PrintingRun("Garden")) + "\n")));
    world_->Play(false);
    Frames(12);
    const std::vector<std::string> lines = ScriptLines();
    EXPECT_EQ(std::string(shell_->CurrentSceneName().CStr()), "Garden");
    EXPECT_EQ(Count(lines, "Hall RUN"), 1);
    EXPECT_EQ(Count(lines, "Crate RUN"), 1);
    EXPECT_EQ(Count(lines, "Garden RUN"), 1);
}

TEST_F(GamePlayTest, ATaskCodeBlockStartedByAClickHandlerRunsWhenDue)
{
    const std::string main = ".name hall \"Hall\"\npush_var8 hall\nrun_scene\nend\n";
    // The click handler leaves a block for 100 ms later and ends; the block prints.
    const std::string lever = ".kind handler\n.literal t \"later\"\n.literal ran \"task ran\"\n.literal on \"clicked\"\n"
                              "on USE\npush_string t\npush_int16 100\nadd_task_code 0 after\n"
                              "push_string ran\nprint 1\nend\n"
                              "after:\npop\npush_string on\nprint 1\nend\nend_on\nend\n";
    ASSERT_TRUE(LoadGame(main, Scene("Hall", "<Entity name=\"Lever\">\n" + ScriptElement("_main", lever) +
                                                 "\n</Entity>\n")));
    world_->Play(false);
    Frames(4);
    ASSERT_EQ(std::string(shell_->CurrentSceneName().CStr()), "Hall");
    NewLines();
    WorldEvent click(EVENT_MESSAGE_ENTITY, "CursorPresent", "  MOUSELEFT_UP MOUSEX_5 MOUSEDX_0 MOUSEY_6 ",
                     Handle("Hall.Lever"), Handle("Hall.Lever"));
    world_->PostToGameShell(&click);
    EXPECT_THAT(NewLines(), ElementsAre("clicked"));
    Frames(10);
    EXPECT_THAT(NewLines(), ElementsAre("task ran"));
}

} // namespace
