// Keyboard and mouse input of the real engine program: key and button states as the frames' input texts show
// them, wheel and motion, and the pause while the window has no focus.

#include "engine/host/services/input/key_state.h"
#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <functional>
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

// The pointer as the X server shows it to a player, seen from a connection of the test's own.
class Pointer
{
  public:
    Pointer() : display_(XOpenDisplay(nullptr))
    {
        int major = 0;
        int minor = 0;
        if (display_ != nullptr && !XFixesQueryVersion(display_, &major, &minor))
        {
            XCloseDisplay(display_);
            display_ = nullptr;
        }
    }
    ~Pointer()
    {
        if (display_ != nullptr)
        {
            XCloseDisplay(display_);
        }
    }
    Pointer(const Pointer&) = delete;
    Pointer& operator=(const Pointer&) = delete;

    bool ok() const { return display_ != nullptr; }

    // Where it is on the screen, as text for a failure's message.
    std::string Where() const
    {
        int x = 0;
        int y = 0;
        Position(&x, &y);
        return "pointer at " + std::to_string(x) + ", " + std::to_string(y);
    }
    // Where it is on the screen.
    void Position(int* x, int* y) const
    {
        Window root = 0;
        Window child = 0;
        int window_x = 0;
        int window_y = 0;
        unsigned mask = 0;
        XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, x, y, &window_x, &window_y,
                      &mask);
    }
    // Whether it is inside the window.
    bool Inside(const std::string& window) const
    {
        Window root = 0;
        int window_x = 0;
        int window_y = 0;
        unsigned width = 0;
        unsigned height = 0;
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(display_, std::stoul(window), &root, &window_x, &window_y, &width, &height, &border,
                     &depth);
        Window child = 0;
        XTranslateCoordinates(display_, std::stoul(window), root, 0, 0, &window_x, &window_y, &child);
        int x = 0;
        int y = 0;
        Position(&x, &y);
        return x >= window_x && x < window_x + static_cast<int>(width) && y >= window_y &&
               y < window_y + static_cast<int>(height);
    }
    // Whether some client holds it: then no other one can grab it. The probe confines to the root window:
    // the X server lets a grab request without a confining window free a pointer that the current grab
    // confines, even when the request itself then fails.
    bool Grabbed() const
    {
        const Window root = DefaultRootWindow(display_);
        const int result = XGrabPointer(display_, root, False, PointerMotionMask, GrabModeAsync,
                                        GrabModeAsync, root, None, CurrentTime);
        if (result == GrabSuccess)
        {
            XUngrabPointer(display_, CurrentTime);
        }
        XSync(display_, False);
        return result == AlreadyGrabbed;
    }
    // Whether the cursor it shows is one the player can see (not a fully transparent one).
    bool Visible() const
    {
        XFixesCursorImage* image = XFixesGetCursorImage(display_);
        if (image == nullptr)
        {
            return false;
        }
        bool visible = false;
        for (int i = 0; i < image->width * image->height && !visible; ++i)
        {
            visible = (image->pixels[i] >> 24) != 0;
        }
        XFree(image);
        return visible;
    }

  private:
    Display* display_;
};

// The delta of one kind ("MOUSEDX_" or "MOUSEDY_") in a frame's mouse text.
int MouseDelta(const std::string& trace, const std::string& kind)
{
    const size_t at = trace.find(kind);
    return at == std::string::npos ? 0 : std::atoi(trace.c_str() + at + kind.size());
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
    // Waits for the first frame after offset whose mouse moved; test gets its deltas. The offset after that
    // frame's trace line, npos when none came.
    size_t WaitForMotion(size_t offset, const std::function<bool(int dx, int dy)>& test) const
    {
        while (offset != std::string::npos)
        {
            const size_t next = engine_->WaitForTrace("input ", offset);
            if (next == std::string::npos)
            {
                return next;
            }
            const std::string line = engine_->Errors().substr(offset, next - offset);
            const size_t trace = line.rfind("trace: input ");
            const std::string frame = line.substr(trace == std::string::npos ? 0 : trace);
            const int dx = MouseDelta(frame, "MOUSEDX_");
            const int dy = MouseDelta(frame, "MOUSEDY_");
            if ((dx != 0 || dy != 0) && test(dx, dy))
            {
                return next;
            }
            offset = next;
        }
        return offset;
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

// The mouse is the front window's alone: while the engine's window has the focus its pointer is held inside
// it and hidden; once another window has the focus the player can take the pointer anywhere, and it stays
// there, shown; with the focus back the engine holds it again and its motion and buttons come through.
TEST_F(EngineInput, TheMouseIsHeldOnlyWhileTheWindowIsInFront)
{
    Pointer pointer;
    ASSERT_TRUE(pointer.ok());
    OtherWindow other;
    // The other window lies at (1100, 900), right of and below the engine's 1024 x 768.
    const int away_x = 1120;
    const int away_y = 920;

    // Frames with the window in front, so that the device holds the pointer whatever the first frames saw.
    ASSERT_NE(Press("b", Now()), std::string::npos) << engine_->Errors();
    Xdo("mousemove " + std::to_string(away_x) + " " + std::to_string(away_y));
    EXPECT_TRUE(pointer.Inside(window_)) << "held inside the window in front; " << pointer.Where();
    EXPECT_TRUE(pointer.Grabbed());
    EXPECT_FALSE(pointer.Visible());

    size_t offset = Now();
    other.TakeFocus();
    offset = engine_->WaitForTrace("world paused", offset);
    ASSERT_NE(offset, std::string::npos) << engine_->Errors();
    // Frames of the engine after the one that saw the focus go (a key pressed and released shows two; the
    // keyboard still reaches the paused world), and again after the move: none pulls the pointer back.
    ASSERT_NE(Press("b", offset), std::string::npos) << engine_->Errors();
    ASSERT_FALSE(pointer.Grabbed()) << "given up with the focus";
    Xdo("mousemove --sync " + std::to_string(away_x) + " " + std::to_string(away_y));
    ASSERT_NE(Press("b", Now()), std::string::npos) << engine_->Errors();
    int x = 0;
    int y = 0;
    pointer.Position(&x, &y);
    EXPECT_EQ(x, away_x);
    EXPECT_EQ(y, away_y);
    EXPECT_FALSE(pointer.Inside(window_));
    EXPECT_TRUE(pointer.Visible());
    EXPECT_FALSE(pointer.Grabbed());

    offset = Now();
    Xdo("windowfocus --sync " + window_);
    offset = engine_->WaitForTrace("focus return", offset);
    ASSERT_NE(offset, std::string::npos) << engine_->Errors();
    EXPECT_TRUE(pointer.Grabbed());
    Xdo("mousemove " + std::to_string(away_x) + " " + std::to_string(away_y));
    EXPECT_TRUE(pointer.Inside(window_)) << "held inside the window again; " << pointer.Where();
    EXPECT_FALSE(pointer.Visible());
    // The device's buttons and motion: a click (its frames come after the device took the move just made),
    // then a move up and left, away from the edge the cursor was held at.
    offset = Click(1, offset);
    ASSERT_NE(offset, std::string::npos) << engine_->Errors();
    Xdo("mousemove_relative -- -40 -20");
    EXPECT_NE(WaitForMotion(offset, [](int dx, int dy) { return dx < 0 || dy < 0; }), std::string::npos)
        << engine_->Errors().substr(offset);
}

} // namespace
} // namespace engine_test
