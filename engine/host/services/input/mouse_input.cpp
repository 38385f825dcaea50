/*
 * Keeps the mouse position twice: a virtual cursor in window pixels, summed from device motion,
 * and the position in design coordinates that GetPosition and the texts give. Update fills a
 * MouseSample from the device or, without one, from the system cursor, and Apply does the rest:
 * buttons, mapping, delta, clamping and texts. Each Apply builds on the last, since the delta and
 * the button steps compare with what it stored.
 */
#include "engine/host/services/input/mouse_input.h"

#include "engine/host/services/core_render.h"
#include "platform/window_services.h"

#include <OIS/OISMouse.h>

#include <algorithm>

namespace
{

const float SPEED_PER_STEP = 0.075f;

// The columns follow KeyState minus one: held, released, double click.
const char* const BUTTON_WORDS[MouseInput::BUTTON_COUNT][3] = {
    {"%s MOUSELEFT_DOWN", "%s MOUSELEFT_UP", "%s MOUSELEFT_DOUBLE_CLICK"},
    {"%s MOUSERIGHT_DOWN", "%s MOUSERIGHT_UP", "%s MOUSERIGHT_DOUBLE_CLICK"},
    {"%s MOUSEMIDDLE_DOWN", "%s MOUSEMIDDLE_UP", "%s MOUSEMIDDLE_DOUBLE_CLICK"},
};

// Same order as BUTTON_WORDS and MouseSample::buttons: one index serves all three.
const OIS::MouseButtonID DEVICE_BUTTONS[MouseInput::BUTTON_COUNT] = {OIS::MB_Left, OIS::MB_Right,
                                                                     OIS::MB_Middle};

} // namespace

MouseInput::MouseInput(CoreRender* core)
    : x_(0.0f), y_(0.0f), previous_x_(0.0f), previous_y_(0.0f), delta_x_(0.0f), delta_y_(0.0f),
      virtual_x_(319.0f), virtual_y_(199.0f), speed_(SPEED_PER_STEP), wheel_(0), core_(core)
{
    // A setting of 10 gives 0.75 pixels per device count and 20 gives 1.5; one outside 1 to 20
    // leaves the single step of 0.075.
    int system_speed = platform::GetSystemMouseSpeed();
    if (system_speed >= 1 && system_speed <= 20)
    {
        speed_ = static_cast<float>(system_speed) * SPEED_PER_STEP;
    }
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        buttons_[i] = KEY_STATE_UP;
        spent_[i] = false;
        last_release_[i] = -DEFAULT_DOUBLE_CLICK_MS;
    }
}

bool MouseInput::IsButtonDown(int button) const
{
    if (core_ == nullptr || button < 0 || button >= BUTTON_COUNT)
    {
        return false;
    }
    if (OIS::Mouse* device = core_->GetMouseDevice())
    {
        // Reads the state of the last capture and does not capture itself, so Update has to
        // capture before it asks.
        return device->getMouseState().buttonDown(DEVICE_BUTTONS[button]);
    }
    return !core_->IsMouseGivenUp() && core_->IsSystemButtonDown(button);
}

void MouseInput::Update()
{
    if (core_ == nullptr)
    {
        return;
    }
    core_->FollowWindowFocus();
    MouseSample sample = {};
    if (core_->IsMouseGivenUp())
    {
        // The window is behind another: the cursor stays where the device left it.
        sample.has_device = true;
    }
    else if (OIS::Mouse* device = core_->GetMouseDevice())
    {
        device->capture();
        const OIS::MouseState& state = device->getMouseState();
        sample.has_device = true;
        sample.relative_x = static_cast<float>(state.X.rel);
        sample.relative_y = static_cast<float>(state.Y.rel);
        sample.wheel = state.Z.rel;
    }
    else
    {
        core_->GetSystemCursor(&sample.cursor_x, &sample.cursor_y);
    }
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        sample.buttons[i] = IsButtonDown(i);
    }
    Apply(sample, core_->GetInputGeometry(), ProcessClockMs());
}

void MouseInput::Apply(const MouseSample& sample, const InputGeometry& geometry, int32_t now_ms)
{
    if (sample.has_device)
    {
        virtual_x_ += sample.relative_x * speed_;
        virtual_y_ += sample.relative_y * speed_;
        wheel_ = sample.wheel;
    }
    int32_t double_click_ms = core_ ? core_->GetDoubleClickTime() : DEFAULT_DOUBLE_CLICK_MS;
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        buttons_[i] = StepKeyState(buttons_[i], CountsAsDown(sample.buttons[i], &spent_[i]), now_ms,
                                   double_click_ms, &last_release_[i]);
    }
    previous_x_ = x_;
    previous_y_ = y_;

    float cursor_x = sample.cursor_x;
    float cursor_y = sample.cursor_y;
    if (sample.has_device)
    {
        // The clamped value is kept, so motion beyond the edge is not saved up and moving back
        // acts at once.
        virtual_x_ = std::min(std::max(virtual_x_, 0.0f), geometry.view_width);
        virtual_y_ = std::min(std::max(virtual_y_, 0.0f), geometry.view_height);
        cursor_x = virtual_x_;
        cursor_y = virtual_y_;
    }

    // The view's aspect counts one pixel more in the height, as the games were tuned with.
    float view_aspect = geometry.view_width / (geometry.view_height + 1.0f);
    float x, y, m;
    if (geometry.aspect_mode == 1)
    {
        // A 1600 by 799 view has aspect 2; with a 640 by 480 design m is (960 - 640) / 2 = 160,
        // the design units visible on each side, so cursor x 0 maps to -160.
        float s = geometry.design_height / geometry.view_height;
        m = (view_aspect * geometry.design_height - geometry.design_width) / 2.0f;
        x = cursor_x * s - m;
        y = cursor_y * s;
    }
    else
    {
        // An 800 by 799 view has aspect 1; with a 640 by 480 design s is 0.8 and m is 80, so
        // cursor y 0 maps to -80 and 799 to 559.2.
        float s = geometry.design_width / geometry.view_width;
        m = (geometry.design_width / view_aspect - geometry.design_height) / 2.0f;
        x = cursor_x * s;
        y = cursor_y * s - m;
    }
    // Measured from the last clamped position to the new one before its clamp, so a push past the
    // limit still shows in the delta.
    delta_x_ = x - previous_x_;
    delta_y_ = y - previous_y_;
    // std::min/max rather than a clamp: m is negative for a relatively wider view and the range then inverts.
    if (geometry.aspect_mode == 1)
    {
        x = std::min(std::max(x, -m), geometry.design_width + m);
        y = std::min(std::max(y, 0.0f), geometry.design_height);
    }
    else
    {
        x = std::min(std::max(x, 0.0f), geometry.design_width);
        y = std::min(std::max(y, -m), geometry.design_height + m);
    }
    x_ = x;
    y_ = y;

    // The casts cut toward zero: a delta of -0.6 is written as 0, while GetDelta returns the
    // fraction.
    position_text_ = EngineString::Format("MOUSEX_%d MOUSEDX_%d MOUSEY_%d MOUSEDY_%d MOUSEWHEEL_%d ",
                                          static_cast<int>(x_), static_cast<int>(delta_x_),
                                          static_cast<int>(y_), static_cast<int>(delta_y_), wheel_);
    button_text_ = "";
    for (int i = 0; i < BUTTON_COUNT; ++i)
    {
        // Up has no word and would index column -1.
        if (buttons_[i] != KEY_STATE_UP)
        {
            button_text_ = EngineString::Format(BUTTON_WORDS[i][buttons_[i] - 1], button_text_.CStr());
        }
    }
}

void MouseInput::GetPosition(float* x, float* y) const
{
    if (x)
    {
        *x = x_;
    }
    if (y)
    {
        *y = y_;
    }
}

void MouseInput::GetDelta(float* x, float* y) const
{
    if (x)
    {
        *x = delta_x_;
    }
    if (y)
    {
        *y = delta_y_;
    }
}

KeyState MouseInput::GetButtonState(int button) const
{
    return button >= 0 && button < BUTTON_COUNT ? buttons_[button] : KEY_STATE_UP;
}

void MouseInput::SpendPress(int button)
{
    if (button >= 0 && button < BUTTON_COUNT)
    {
        buttons_[button] = KEY_STATE_UP;
        spent_[button] = true;
    }
}

// Both pointers must be valid here; GetPosition and GetDelta accept null for a value not wanted.
void MouseInput::GetVirtualCursor(float* x, float* y) const
{
    *x = virtual_x_;
    *y = virtual_y_;
}
