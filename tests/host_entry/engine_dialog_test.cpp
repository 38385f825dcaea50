// The engine's real dialogs (GTK) under the X server: the "Open Build" file chooser and the "Error" box.

#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

namespace engine_test
{
namespace
{

class EngineDialog : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!IsDisplayAvailable())
        {
            GTEST_SKIP() << "needs an X display";
        }
    }
};

// Gives the dialog the focus and sends it keys once its toolkit has taken the focus.
void Answer(const std::string& dialog, const std::string& keys)
{
    Xdo("windowfocus --sync " + dialog);
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    Xdo("key --delay 80 " + keys);
}

TEST_F(EngineDialog, CancellingOpenBuildEndsWithExitCode1)
{
    EngineProcess engine("dialog_cancel");
    engine.Start({}, true);
    std::string dialog = engine.FindWindow(20000, "Open Build");
    ASSERT_FALSE(dialog.empty()) << engine.Errors();
    Answer(dialog, "Escape");
    EXPECT_EQ(engine.WaitForExit(10000), 1) << engine.Errors();
    EXPECT_EQ(engine.Errors().find("world running"), std::string::npos);
}

TEST_F(EngineDialog, TheChosenBuildIsPlayed)
{
    EngineProcess engine("dialog_choose");
    WriteFile(engine.Folder() + "/Engine.config",
              "<EngineConfig><Graphics ResolutionX=\"640\" ResolutionY=\"480\" "
              "Fullscreen=\"false\"/></EngineConfig>");
    RunCommand("mkdir -p '" + engine.Folder() + "/games'");
    WriteFile(engine.Folder() + "/games/Chosen.eb5", "<Root/>");
    engine.Start({"Missing.eb5"}, true);
    std::string dialog = engine.FindWindow(20000, "Open Build");
    ASSERT_FALSE(dialog.empty()) << engine.Errors();
    Xdo("windowfocus --sync " + dialog);
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    // The location field takes a typed path. The field that Ctrl+L shows takes keys only once the toolkit has
    // laid it out, and nothing outside the toolkit tells when: this one step still gives it time.
    Xdo("key ctrl+l");
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdo("type --delay 20 '" + engine.Folder() + "/games/Chosen.eb5'");
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    Xdo("key Return");
    ASSERT_NE(engine.WaitForTrace("world running", 0, 20000), std::string::npos) << engine.Errors();
    ASSERT_FALSE(engine.FocusWindow().empty());
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
}

TEST_F(EngineDialog, InvalidBuildFileIsShownInAnErrorBox)
{
    EngineProcess engine("dialog_error");
    WriteFile(engine.Folder() + "/Engine.config",
              "<EngineConfig><Graphics ResolutionX=\"640\" ResolutionY=\"480\" "
              "Fullscreen=\"false\"/></EngineConfig>");
    WriteFile(engine.Folder() + "/Bad.eb5", "not a build");
    engine.Start({"Bad.eb5"}, true);
    std::string box = engine.FindWindow(20000, "Error");
    ASSERT_FALSE(box.empty()) << engine.Errors();
    // The engine's window is gone by then, and with it its hold on keyboard and pointer.
    EXPECT_TRUE(engine.FindWindow(100).empty());
    Answer(box, "Return");
    EXPECT_EQ(engine.WaitForExit(10000), 1) << engine.Errors();
    EXPECT_NE(engine.Errors().find("Error: Invalid Build File"), std::string::npos);
}

} // namespace
} // namespace engine_test
