// Keyboard and mouse input of the real engine program: key and button states as the frames' input texts show
// them, wheel and motion, and the pause while the window has no focus.

#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_test
{
namespace
{

// The frames' texts of one kind ("keys", "buttons" or "mouse") after offset, empty ones dropped and runs of
// the same text kept once.
std::vector<std::string> Texts(const EngineProcess& engine, size_t offset, const std::string& kind)
{
    std::vector<std::string> texts;
    for (const std::string& line : engine.InputTraces(offset))
    {
        size_t start = line.find(kind + "='");
        if (start == std::string::npos)
        {
            continue;
        }
        start += kind.size() + 2;
        std::string text = line.substr(start, line.find('\'', start) - start);
        if (!text.empty() && (texts.empty() || texts.back() != text))
        {
            texts.push_back(text);
        }
    }
    return texts;
}

size_t CountFrames(const EngineProcess& engine, size_t offset, const std::string& text)
{
    size_t count = 0;
    for (const std::string& line : engine.InputTraces(offset))
    {
        count += line.find(text) != std::string::npos ? 1 : 0;
    }
    return count;
}

class EngineInput : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!IsDisplayAvailable())
        {
            GTEST_SKIP() << "needs an X display";
        }
        engine_.reset(new EngineProcess(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        WriteFile(engine_->Folder() + "/Engine.config",
                  "<EngineConfig><Graphics ResolutionX=\"1024\" ResolutionY=\"768\" AntialiasingLevel=\"0\" "
                  "Fullscreen=\"false\"/></EngineConfig>");
        WriteFile(engine_->Folder() + "/Test.eb5", "<Root/>");
        engine_->Start({"Test.eb5"});
        window_ = engine_->FocusWindow();
        ASSERT_FALSE(window_.empty()) << engine_->Errors();
        ASSERT_NE(engine_->WaitForTrace("world running"), std::string::npos) << engine_->Errors();
        SleepMs(100);
    }
    void TearDown() override
    {
        if (engine_)
        {
            Xdo("windowfocus --sync " + window_);
            Xdo("keydown ctrl");
            SleepMs(60);
            Xdo("keydown F12");
            SleepMs(100);
            Xdo("keyup F12 ctrl");
            EXPECT_EQ(engine_->WaitForExit(10000), 0) << engine_->Errors();
        }
    }
    size_t Now() const { return engine_->Errors().size(); }
    void Press(const std::string& what, const std::string& down, const std::string& up, int hold_ms,
               int gap_ms)
    {
        Xdo(down + " " + what);
        SleepMs(hold_ms);
        Xdo(up + " " + what);
        SleepMs(gap_ms);
    }

    std::unique_ptr<EngineProcess> engine_;
    std::string window_;
};

TEST_F(EngineInput, KeyPressesGiveDownUpAndDoubleClickWords)
{
    // A smoke test of the real program: two quick releases are a double click. Where the double-click time
    // ends is the keyboard unit tests' (their clock is stepped, not waited for).
    size_t offset = Now();
    Press("a", "keydown", "keyup", 80, 80);
    Press("a", "keydown", "keyup", 80, 700);
    EXPECT_EQ(Texts(*engine_, offset, "keys"),
              (std::vector<std::string>{" A_DOWN", " A_UP", " A_DOWN", " A_DOUBLE_CLICK"}));
}

TEST_F(EngineInput, AHeldKeyStaysDownWithoutRepeatsAndJoinsOtherKeysInScanCodeOrder)
{
    size_t offset = Now();
    Xdo("keydown Return");
    SleepMs(60);
    Xdo("keydown w");
    SleepMs(900); // well past the X server's auto-repeat delay
    Xdo("keyup w");
    SleepMs(60);
    Xdo("keyup Return");
    SleepMs(100);
    // W (17) comes before RETURN (28) whatever the order of the presses.
    EXPECT_EQ(Texts(*engine_, offset, "keys"),
              (std::vector<std::string>{" RETURN_DOWN", " W_DOWN RETURN_DOWN", " W_UP RETURN_DOWN",
                                        " RETURN_DOWN", " RETURN_UP"}));
    EXPECT_GT(CountFrames(*engine_, offset, " W_DOWN RETURN_DOWN"), 10u);
}

TEST_F(EngineInput, MouseButtonsGiveDownUpAndDoubleClickWords)
{
    size_t offset = Now();
    Press("1", "mousedown", "mouseup", 80, 80);
    Press("1", "mousedown", "mouseup", 80, 200);
    Press("3", "mousedown", "mouseup", 80, 700);
    Press("2", "mousedown", "mouseup", 80, 200);
    EXPECT_EQ(Texts(*engine_, offset, "buttons"),
              (std::vector<std::string>{" MOUSELEFT_DOWN", " MOUSELEFT_UP", " MOUSELEFT_DOWN",
                                        " MOUSELEFT_DOUBLE_CLICK", " MOUSERIGHT_DOWN", " MOUSERIGHT_UP",
                                        " MOUSEMIDDLE_DOWN", " MOUSEMIDDLE_UP"}));
}

TEST_F(EngineInput, WheelAndMotionShowInTheMouseText)
{
    // Settle the pointer first: the device's first motion is measured from wherever it thought the pointer
    // was.
    Xdo("mousemove_relative -- 5 5");
    SleepMs(200);
    size_t offset = Now();
    Xdo("click 4");
    SleepMs(150);
    Xdo("click 5");
    SleepMs(150);
    // 40 x 20 pixels of motion at the default speed 0.75 move the cursor 30 x 15 design units (1024 x 768).
    Xdo("mousemove_relative -- 40 20");
    SleepMs(150);
    std::vector<std::string> texts = Texts(*engine_, offset, "mouse");
    auto has = [&](const std::string& part)
    {
        for (const std::string& text : texts)
        {
            if (text.find(part) != std::string::npos)
            {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(has("MOUSEDX_0 ") && has("MOUSEWHEEL_120 ")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("MOUSEWHEEL_-120 ")) << ::testing::PrintToString(texts);
    EXPECT_TRUE(has("MOUSEDX_30 ") && has("MOUSEDY_15 ")) << ::testing::PrintToString(texts);
    // Each text has the exact form, ending with a blank.
    for (const std::string& text : texts)
    {
        int x, dx, y, dy, wheel;
        char end = 0;
        EXPECT_EQ(std::sscanf(text.c_str(), "MOUSEX_%d MOUSEDX_%d MOUSEY_%d MOUSEDY_%d MOUSEWHEEL_%d%c", &x,
                              &dx, &y, &dy, &wheel, &end),
                  6)
            << text;
        EXPECT_EQ(end, ' ') << text;
    }
}

TEST_F(EngineInput, FocusLossPausesAndItsReturnResumesWithClearedKeyStates)
{
    OtherWindow other;
    size_t offset = Now();
    other.TakeFocus();
    size_t paused = engine_->WaitForTrace("world paused", offset);
    ASSERT_NE(paused, std::string::npos) << engine_->Errors();
    // The paused world still takes its frames' input.
    Press("b", "keydown", "keyup", 80, 100);
    EXPECT_EQ(Texts(*engine_, paused, "keys"), (std::vector<std::string>{" B_DOWN", " B_UP"}));
    // Ctrl+3 held while the focus comes back: it moves the engine log level in every frame, the paused ones
    // too, but not in the frame of the return, whose key states were cleared: that frame takes its input
    // first.
    Xdo("keydown ctrl");
    SleepMs(60);
    Xdo("keydown 3");
    ASSERT_NE(engine_->WaitForTrace("log levels", paused), std::string::npos);
    size_t before_return = Now();
    Xdo("windowfocus --sync " + window_);
    size_t returned = engine_->WaitForTrace("focus return: key states cleared", before_return);
    ASSERT_NE(returned, std::string::npos) << engine_->Errors();
    size_t resumed = engine_->WaitForTrace("world running", returned);
    ASSERT_NE(resumed, std::string::npos);
    SleepMs(100);
    Xdo("keyup 3 ctrl");
    SleepMs(100);
    std::string after = engine_->Errors().substr(resumed);
    size_t first_levels = after.find("trace: log levels");
    size_t first_input = after.find("trace: input keys=' 3_DOWN LCONTROL_DOWN'");
    ASSERT_NE(first_input, std::string::npos) << after;
    ASSERT_NE(first_levels, std::string::npos) << after;
    EXPECT_LT(first_input, first_levels) << after;
}

} // namespace
} // namespace engine_test
