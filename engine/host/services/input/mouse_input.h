#pragma once

// The cursor in design coordinates, the mouse button states and the frame's mouse texts, polled once per
// frame from the core object's mouse device.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/input/key_state.h"

#include <cstdint>

class CoreRender;

// The sizes that map window pixels to design coordinates (the core object's view and design sizes and its
// aspect mode: 0 keeps the design width visible, 1 the design height).
struct InputGeometry
{
    float view_width;
    float view_height;
    float design_width;
    float design_height;
    uint8_t aspect_mode;
};

// What one poll of the devices gave.
struct MouseSample
{
    bool has_device;  // the input library's mouse: relative motion; otherwise the system cursor
    float relative_x; // device motion since the last poll
    float relative_y;
    int32_t wheel;  // device wheel motion since the last poll
    float cursor_x; // without a device: the system cursor in window pixels
    float cursor_y;
    bool buttons[3]; // left, right, middle down
};

class MouseInput
{
  public:
    static const int BUTTON_COUNT = 3;

    explicit MouseInput(CoreRender* core);

    // Captures the mouse once, moves the cursor and builds the position and button texts.
    void Update();

    // One update from a poll at now_ms with the given geometry: the step that Update takes after polling.
    void Apply(const MouseSample& sample, const InputGeometry& geometry, int32_t now_ms);

    void GetPosition(float* x, float* y) const;
    void GetDelta(float* x, float* y) const;

    // Raw query: 0 left, 1 right, 2 middle; other numbers and a missing core give false.
    bool IsButtonDown(int button) const;
    KeyState GetButtonState(int button) const;
    // The button's present press was spent elsewhere (it skipped a film): the button is up from now until it
    // has been let go, and the press and its release give no state and no word.
    void SpendPress(int button);

    EngineString GetEventText() const { return position_text_; }
    EngineString GetButtonText() const { return button_text_; }

    float GetSpeed() const { return speed_; }
    void SetSpeed(float speed) { speed_ = speed; }

    // Cursor in window pixels while the device is used.
    void GetVirtualCursor(float* x, float* y) const;

  private:
    float x_, y_;
    float previous_x_, previous_y_;
    float delta_x_, delta_y_;
    float virtual_x_, virtual_y_;
    float speed_;
    int32_t wheel_;
    KeyState buttons_[BUTTON_COUNT];
    bool spent_[BUTTON_COUNT];
    int32_t last_release_[BUTTON_COUNT];
    EngineString position_text_;
    EngineString button_text_;
    CoreRender* core_;
};
