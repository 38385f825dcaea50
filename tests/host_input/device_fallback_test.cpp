// The input library's devices on a real window under the X server: when they cannot be made again (the
// focus return with Tab held re-creates them), the window's own key and button events take over, as they do
// when the devices cannot be made at the first start.

#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "support/deadline.h"
#include "support/neutral_world_services.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace
{

const uint32_t SCAN_A = 30;
const int LEFT_BUTTON = 0;

class WindowServices : public NeutralWorldServices
{
  public:
    explicit WindowServices(GLFWwindow* window) : window_(window) {}
    void* GetWindow() const override { return window_; }

  private:
    GLFWwindow* window_;
};

void Xdo(const std::string& arguments)
{
    const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

class InputDevices : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        const char* display = std::getenv("DISPLAY");
        if (display == nullptr || display[0] == '\0')
        {
            GTEST_SKIP() << "needs an X display";
        }
        display_ = display;
        ASSERT_TRUE(glfwInit());
        window_ = glfwCreateWindow(320, 240, "input devices", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        glfwMakeContextCurrent(window_);
        id_ = std::to_string(glfwGetX11Window(window_));
        Xdo("windowfocus --sync " + id_);
    }
    void TearDown() override
    {
        // Whatever happened, nothing stays held on the X server for the next test.
        std::system("xdotool keyup a mouseup 1 >/dev/null 2>&1");
        setenv("DISPLAY", display_.c_str(), 1);
        if (window_ != nullptr)
        {
            glfwDestroyWindow(window_);
        }
    }

    // Takes the window's events until both the key and the button read down, or the time-out passes.
    bool SeenDown(CoreRender& core)
    {
        Deadline deadline(10000);
        while (!deadline.passed())
        {
            if (core.GetKeyboard()->IsKeyDown(SCAN_A) && core.GetMouse()->IsButtonDown(LEFT_BUTTON))
            {
                return true;
            }
            glfwWaitEventsTimeout(deadline.remainingMs() / 1000.0);
        }
        return false;
    }

    WorkingFolder folder_;
    std::string display_;
    GLFWwindow* window_ = nullptr;
    std::string id_;
};

TEST_F(InputDevices, DevicesThatCannotBeMadeAgainLeaveTheWindowsOwnKeysAndButtons)
{
    WindowServices services(window_);
    CoreRender core(&services, 320, 240, 2, false, "");
    ASSERT_NE(core.GetKeyboardDevice(), nullptr);
    ASSERT_NE(core.GetMouseDevice(), nullptr);

    // The devices open connections of their own to the display: with none to be had they cannot be made.
    setenv("DISPLAY", ":none", 1);
    core.RecreateInputDevices();
    setenv("DISPLAY", display_.c_str(), 1);
    ASSERT_EQ(core.GetKeyboardDevice(), nullptr);
    ASSERT_EQ(core.GetMouseDevice(), nullptr);

    // A key and a button as a player presses them.
    Xdo("mousemove --window " + id_ + " 100 100");
    Xdo("keydown a mousedown 1");
    EXPECT_TRUE(SeenDown(core)) << "the key and the button reach the engine through the window";
    Xdo("keyup a mouseup 1");
}

} // namespace
