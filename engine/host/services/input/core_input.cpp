// The core object's input devices on the input library.

#include "engine/host/services/core_render.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/input/system_keys.h"
#include "platform/window_services.h"

#include <GLFW/glfw3.h>
#include <OIS/OIS.h>

#include <string>

namespace
{

// The engine reads the devices' state directly; the callbacks are registered because buffered devices want a
// listener, and do nothing.
class InputListener : public OIS::KeyListener, public OIS::MouseListener
{
  public:
    bool keyPressed(const OIS::KeyEvent&) override { return true; }
    bool keyReleased(const OIS::KeyEvent&) override { return true; }
    bool mouseMoved(const OIS::MouseEvent&) override { return true; }
    bool mousePressed(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
    bool mouseReleased(const OIS::MouseEvent&, OIS::MouseButtonID) override { return true; }
};

InputListener g_input_listener;

} // namespace

void* CoreRender::GetWindow() const
{
    return world_ ? world_->GetWindow() : nullptr;
}

void CoreRender::InitInput()
{
    if (CreateInputSystem())
    {
        CreateKeyboardDevice();
        CreateMouseDevice();
    }
    FallBackForMissingDevices();
}

void CoreRender::FallBackForMissingDevices()
{
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    if (keyboard_device_ == nullptr && !system_keys_started_)
    {
        // The window's own key events stand in for the missing device. Started once: starting again would
        // forget the keys that are down.
        StartSystemKeys(window);
        system_keys_started_ = true;
    }
    if (mouse_device_ == nullptr)
    {
        // The window's own button events stand in for the missing mouse: the window takes back the button
        // events it gave up for the device.
        platform::SelectButtonEvents(window, true);
    }
}

bool CoreRender::CreateInputSystem()
{
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    if (window == nullptr)
    {
        return false;
    }
    OIS::ParamList params;
    params.insert(std::make_pair(std::string("WINDOW"), std::to_string(platform::GetNativeWindowId(window))));
    // The pointer is grabbed and hidden while the window has the focus, as the exclusive foreground mouse of
    // the system the games were made for. The keyboard grab lets synthetic (XTest) keys reach the device, and
    // with the X auto-repeat off a held key stays down instead of repeating releases and presses.
    params.insert(std::make_pair(std::string("x11_mouse_grab"), std::string("true")));
    params.insert(std::make_pair(std::string("x11_mouse_hide"), std::string("true")));
    params.insert(std::make_pair(std::string("x11_keyboard_grab"), std::string("true")));
    params.insert(std::make_pair(std::string("XAutoRepeatOn"), std::string("false")));
    try
    {
        input_system_ = OIS::InputManager::createInputSystem(params);
    }
    catch (const OIS::Exception& error)
    {
        EngineLog(0, "Input system not created: %s", error.eText);
        input_system_ = nullptr;
        return false;
    }
    return true;
}

void CoreRender::CreateKeyboardDevice()
{
    try
    {
        keyboard_device_ =
            static_cast<OIS::Keyboard*>(input_system_->createInputObject(OIS::OISKeyboard, true));
    }
    catch (const OIS::Exception& error)
    {
        EngineLog(0, "Keyboard device not created: %s", error.eText);
        keyboard_device_ = nullptr;
        return;
    }
    keyboard_device_->setEventCallback(&g_input_listener);
    EngineLog(0, "Keyborad Device Initialized");
}

void CoreRender::CreateMouseDevice()
{
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    platform::SelectButtonEvents(window, false);
    try
    {
        mouse_device_ = static_cast<OIS::Mouse*>(input_system_->createInputObject(OIS::OISMouse, true));
    }
    catch (const OIS::Exception& error)
    {
        EngineLog(0, "Mouse device not created: %s", error.eText);
        mouse_device_ = nullptr;
        return;
    }
    mouse_device_->setEventCallback(&g_input_listener);
    ClipMouseDevice();
    EngineLog(0, "Mouse Device Initialized");
}

void CoreRender::ClipMouseDevice()
{
    // The device keeps the pointer inside this area while it holds the grab.
    if (mouse_device_ != nullptr)
    {
        const OIS::MouseState& state = mouse_device_->getMouseState();
        state.width = static_cast<int>(view_width_);
        state.height = static_cast<int>(view_height_);
    }
}

void CoreRender::FollowWindowFocus()
{
    // The mouse is the front window's alone, as the exclusive foreground mouse of the system the games were
    // made for: while the window is in front the device holds the pointer (grabbed, hidden, kept inside);
    // while another window is, it is given up, so that the pointer is the player's to take elsewhere.
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    if (window == nullptr)
    {
        return;
    }
    const bool in_front = platform::IsWindowInFront(window);
    if (!in_front && mouse_device_ != nullptr)
    {
        input_system_->destroyInputObject(mouse_device_);
        mouse_device_ = nullptr;
        mouse_given_up_ = true;
    }
    else if (in_front && mouse_given_up_)
    {
        mouse_given_up_ = false;
        CreateMouseDevice();
        FallBackForMissingDevices();
    }
}

void CoreRender::RecreateInputDevices()
{
    // The input library lends out one keyboard per input system and does not take it back when the device is
    // destroyed, so the system is made anew with the devices that existed (a mouse given up while the window
    // was behind another counts: it is only away).
    bool had_keyboard = keyboard_device_ != nullptr;
    bool had_mouse = mouse_device_ != nullptr || mouse_given_up_;
    mouse_given_up_ = false;
    ReleaseInput();
    if (CreateInputSystem())
    {
        if (had_keyboard)
        {
            CreateKeyboardDevice();
        }
        if (had_mouse)
        {
            CreateMouseDevice();
        }
    }
    // A device that cannot be made again is left to the window's own events, as at the first start.
    FallBackForMissingDevices();
}

void CoreRender::CaptureInputDevices()
{
    FollowWindowFocus();
    if (keyboard_device_ != nullptr)
    {
        keyboard_device_->capture();
    }
    if (mouse_device_ != nullptr)
    {
        mouse_device_->capture();
    }
}

void CoreRender::ReleaseInput()
{
    if (input_system_ == nullptr)
    {
        return;
    }
    if (keyboard_device_ != nullptr)
    {
        input_system_->destroyInputObject(keyboard_device_);
        keyboard_device_ = nullptr;
    }
    if (mouse_device_ != nullptr)
    {
        input_system_->destroyInputObject(mouse_device_);
        mouse_device_ = nullptr;
    }
    OIS::InputManager::destroyInputSystem(input_system_);
    input_system_ = nullptr;
}

void CoreRender::GetSystemCursor(float* x, float* y) const
{
    double cursor_x = 0.0;
    double cursor_y = 0.0;
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    if (window != nullptr)
    {
        glfwGetCursorPos(window, &cursor_x, &cursor_y);
    }
    *x = static_cast<float>(cursor_x);
    *y = static_cast<float>(cursor_y);
}

bool CoreRender::IsSystemButtonDown(int button) const
{
    static const int BUTTONS[3] = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE};
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    return window != nullptr && button >= 0 && button < 3 &&
           glfwGetMouseButton(window, BUTTONS[button]) == GLFW_PRESS;
}
