// Keyboard and mouse input of the real engine program: key and button states as the frames' input texts show
// them, wheel and motion, and the pause while the window has no focus.

#include "engine/host/services/input/key_state.h"
#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>

#include <chrono>
#include <cstdlib>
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

// The engine's clock in the trace line that ends just before offset.
int32_t FrameMs(const EngineProcess& engine, size_t offset)
{
    const std::string errors = engine.Errors().substr(0, offset);
    const size_t at = errors.rfind(" ms=");
    return at == std::string::npos ? 0 : std::atoi(errors.c_str() + at + 4);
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

// How long a key must be held for the X server to have repeated it a few times: its auto-repeat delay and
// three intervals.
int RepeatedByNowMs()
{
    unsigned delay_ms = 660;
    unsigned interval_ms = 40;
    if (Display* display = XOpenDisplay(nullptr))
    {
        XkbGetAutoRepeatRate(display, XkbUseCoreKbd, &delay_ms, &interval_ms);
        XCloseDisplay(display);
    }
    return static_cast<int>(delay_ms + 3 * interval_ms);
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
    }
    void TearDown() override
    {
        if (engine_)
        {
            Xdo("windowfocus --sync " + window_);
            EXPECT_EQ(engine_->ExitWithCtrlF12(), 0) << engine_->Errors();
        }
    }
    size_t Now() const { return engine_->Now(); }
    // A key pressed and released, each seen by a frame; the offset after the release's frame.
    size_t Press(const std::string& key, size_t offset) const
    {
        return engine_->KeyUp(key, engine_->KeyDown(key, offset));
    }
    size_t Click(int button, size_t offset) const
    {
        return engine_->ButtonUp(button, engine_->ButtonDown(button, offset));
    }

    std::unique_ptr<EngineProcess> engine_;
    std::string window_;
};

TEST_F(EngineInput, KeyPressesGiveDownUpAndDoubleClickWords)
{
    // A smoke test of the real program: two quick releases are a double click. Where the double-click time
    // ends is the keyboard unit tests' (their clock is stepped, not waited for).
    size_t offset = Now();
    const size_t first = Press("a", offset);
    const size_t second = Press("a", first);
    ASSERT_NE(second, std::string::npos) << engine_->Errors().substr(offset);
    // On a loaded machine the second release may come later than the double-click time on the engine's own
    // clock (the "ms=" of its frames): then it is a plain release.
    const int32_t gap_ms = FrameMs(*engine_, second) - FrameMs(*engine_, first);
    const char* second_release = gap_ms < DEFAULT_DOUBLE_CLICK_MS ? " A_DOUBLE_CLICK" : " A_UP";
    EXPECT_EQ(Texts(*engine_, offset, "keys"),
              (std::vector<std::string>{" A_DOWN", " A_UP", " A_DOWN", second_release}))
        << "releases " << gap_ms << " ms apart";
}

TEST_F(EngineInput, AHeldKeyStaysDownWithoutRepeatsAndJoinsOtherKeysInScanCodeOrder)
{
    size_t offset = Now();
    size_t held = engine_->KeyDown("w", engine_->KeyDown("Return", offset));
    ASSERT_NE(held, std::string::npos) << engine_->Errors().substr(offset);
    // Held past the X server's auto-repeat delay: the server would repeat the key by then (the held time is
    // what is tested here, not a wait for something to happen).
    const auto repeated = std::chrono::steady_clock::now() + std::chrono::milliseconds(RepeatedByNowMs());
    while (held != std::string::npos && std::chrono::steady_clock::now() < repeated)
    {
        held = engine_->WaitForTrace("input ", held);
    }
    // Released whatever happened: the X server would keep them down for the next test.
    ASSERT_NE(engine_->KeyUp("Return", engine_->KeyUp("w", held)), std::string::npos)
        << engine_->Errors().substr(offset);
    // W (17) comes before RETURN (28) whatever the order of the presses.
    EXPECT_EQ(Texts(*engine_, offset, "keys"),
              (std::vector<std::string>{" RETURN_DOWN", " W_DOWN RETURN_DOWN", " W_UP RETURN_DOWN",
                                        " RETURN_DOWN", " RETURN_UP"}));
    EXPECT_GT(CountFrames(*engine_, offset, " W_DOWN RETURN_DOWN"), 10u);
}

TEST_F(EngineInput, MouseButtonsGiveDownUpAndDoubleClickWords)
{
    size_t offset = Now();
    ASSERT_NE(Click(2, Click(3, Click(1, Click(1, offset)))), std::string::npos)
        << engine_->Errors().substr(offset);
    EXPECT_EQ(Texts(*engine_, offset, "buttons"),
              (std::vector<std::string>{" MOUSELEFT_DOWN", " MOUSELEFT_UP", " MOUSELEFT_DOWN",
                                        " MOUSELEFT_DOUBLE_CLICK", " MOUSERIGHT_DOWN", " MOUSERIGHT_UP",
                                        " MOUSEMIDDLE_DOWN", " MOUSEMIDDLE_UP"}));
}

TEST_F(EngineInput, WheelAndMotionShowInTheMouseText)
{
    // Settle the pointer first: the device's first motion is measured from wherever it thought the pointer
    // was.
    size_t offset = Now();
    Xdo("mousemove_relative -- 5 5");
    offset = engine_->WaitForInput("mouse", {"MOUSEDY_0"}, engine_->WaitForTrace("input ", offset));
    ASSERT_NE(offset, std::string::npos) << engine_->Errors();
    Xdo("click 4");
    size_t seen = engine_->WaitForInput("mouse", {"MOUSEWHEEL_120"}, offset);
    Xdo("click 5");
    seen = engine_->WaitForInput("mouse", {"MOUSEWHEEL_-120"}, seen);
    // 40 x 20 pixels of motion at the default speed 0.75 move the cursor 30 x 15 design units (1024 x 768).
    Xdo("mousemove_relative -- 40 20");
    seen = engine_->WaitForInput("mouse", {"MOUSEDX_30"}, seen);
    EXPECT_NE(seen, std::string::npos) << engine_->Errors().substr(offset);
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
    ASSERT_NE(Press("b", paused), std::string::npos) << engine_->Errors().substr(paused);
    EXPECT_EQ(Texts(*engine_, paused, "keys"), (std::vector<std::string>{" B_DOWN", " B_UP"}));
    // Ctrl+3 held while the focus comes back: it moves the engine log level in every frame, the paused ones
    // too, but not in the frame of the return, whose key states were cleared: that frame takes its input
    // first.
    ASSERT_NE(engine_->KeyDown("3", engine_->KeyDown("ctrl", paused)), std::string::npos);
    ASSERT_NE(engine_->WaitForTrace("log levels", paused), std::string::npos);
    size_t before_return = Now();
    Xdo("windowfocus --sync " + window_);
    size_t returned = engine_->WaitForTrace("focus return: key states cleared", before_return);
    ASSERT_NE(returned, std::string::npos) << engine_->Errors();
    size_t resumed = engine_->WaitForTrace("world running", returned);
    ASSERT_NE(resumed, std::string::npos);
    // The keys are still held in the frames after the return, and move the level again there.
    EXPECT_NE(engine_->WaitForTrace("log levels", resumed), std::string::npos);
    EXPECT_NE(engine_->KeyUp("ctrl", engine_->KeyUp("3", resumed)), std::string::npos);
    std::string after = engine_->Errors().substr(resumed);
    size_t first_levels = after.find("trace: log levels");
    size_t first_input = after.find("trace: input keys=' 3_DOWN LCONTROL_DOWN'");
    ASSERT_NE(first_input, std::string::npos) << after;
    ASSERT_NE(first_levels, std::string::npos) << after;
    EXPECT_LT(first_input, first_levels) << after;
}

} // namespace
} // namespace engine_test
