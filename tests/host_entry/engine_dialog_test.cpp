// The engine's real dialogs (GTK) under the X server: the "Open Build" file chooser and the "Error" box.

#include "host_entry/engine_process.h"
#include "support/x_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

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

// Whether the action button of a dialog (the rightmost one of its bottom row) is drawn sensitive: its label
// as dark as that of the Cancel button to its left. The label rows are the lowest rows with text in the
// dialog's right half; each label is a run of columns with text, the runs apart by more than a letter's gap.
bool ActionButtonDrawnSensitive(const GreyImage& image)
{
    const int text = 170; // button frames and the background are lighter, labels (insensitive too) darker
    const int left = image.width / 2;
    auto rowHasText = [&](int y)
    {
        for (int x = left; x < image.width; ++x)
        {
            if (image.at(x, y) < text)
            {
                return true;
            }
        }
        return false;
    };
    int bottom = image.height - 1;
    while (bottom >= 0 && !rowHasText(bottom))
    {
        --bottom;
    }
    int top = bottom;
    while (top > 0 && rowHasText(top - 1))
    {
        --top;
    }
    if (bottom < 0)
    {
        return false;
    }
    std::vector<int> darkest; // of each label, from the right
    int gap = 0;
    for (int x = image.width - 1; x >= left; --x)
    {
        int column = 255;
        for (int y = top; y <= bottom; ++y)
        {
            column = std::min(column, image.at(x, y));
        }
        if (column >= text)
        {
            ++gap;
            continue;
        }
        if (darkest.empty() || gap > 8)
        {
            darkest.push_back(column);
        }
        darkest.back() = std::min(darkest.back(), column);
        gap = 0;
    }
    return darkest.size() >= 2 && darkest[0] <= darkest[1] + 12;
}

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
    EngineProcess::AddCorePacks(engine.Folder() + "/games");
    engine.Start({"Missing.eb5"}, true);
    std::string dialog = engine.FindWindow(20000, "Open Build");
    ASSERT_FALSE(dialog.empty()) << engine.Errors();
    Xdo("windowfocus --sync " + dialog);
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    // The location field takes a typed path.
    Xdo("key ctrl+l");
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    Xdo("type --delay 20 '" + engine.Folder() + "/games/Chosen.eb5'");
    EXPECT_TRUE(ToolkitHandledInput(dialog));
    // The chooser looks the typed path up off its main loop, and until it has, Open (which Return in the
    // field presses) stays insensitive and ignores it: Return goes once Open is drawn sensitive.
    ASSERT_TRUE(XWatch().waitUntilDrawn(std::stoul(dialog), ActionButtonDrawnSensitive, 20000));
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
