/*
 * Applies hand-made samples to a mouse without an input core and checks the design position,
 * virtual cursor, deltas, wheel and button words. Cursor builds a sample that gives a place in the
 * window, Motion one that gives device movement, and Geometry the view that Apply maps it through.
 * A mouse keeps its last position and button history between calls, so the order and times of the
 * samples matter.
 */
#include "engine/host/services/input/mouse_input.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

InputGeometry Geometry(float view_width, float view_height, uint8_t aspect_mode)
{
    return InputGeometry{view_width, view_height, 1024.0f, 768.0f, aspect_mode};
}

// has_device stays false from the zeroing, so Apply takes the place from the cursor and not from
// relative motion.
MouseSample Cursor(float x, float y)
{
    MouseSample sample = {};
    sample.cursor_x = x;
    sample.cursor_y = y;
    return sample;
}

MouseSample Motion(float dx, float dy, int32_t wheel = 0)
{
    MouseSample sample = {};
    sample.has_device = true;
    sample.relative_x = dx;
    sample.relative_y = dy;
    sample.wheel = wheel;
    return sample;
}

TEST(MouseInput, DesignPositionCountsOneMorePixelInTheViewHeight)
{
    MouseInput mouse(nullptr);
    // The 768 pixels count as 769, so m = (1024 / (1024 / 769) - 768) / 2 = 0.5 and y = 384 - 0.5
    // = 383.5. The text drops the fraction and shows 383.
    mouse.Apply(Cursor(512, 384), Geometry(1024, 768, 0), 0);
    float x, y;
    mouse.GetPosition(&x, &y);
    EXPECT_FLOAT_EQ(x, 512.0f);
    EXPECT_FLOAT_EQ(y, 383.5f);
    EXPECT_STREQ(mouse.GetEventText().CStr(), "MOUSEX_512 MOUSEDX_512 MOUSEY_383 MOUSEDY_383 MOUSEWHEEL_0 ");
}

TEST(MouseInput, ClampsToTheVisibleDesignArea)
{
    // Cursor positions (pixels, some outside the window) and the expected design position after clamping.
    struct Case
    {
        const char* what;
        InputGeometry geometry;
        float cursor_x, cursor_y;
        float x, y;
    };
    // 1280 x 1024 (5:4), width kept: y runs from -m to 768 + m, m = (1024 / (1280 / 1025) - 768) / 2 = 26.
    // 1920 x 1080 (16:9), width kept: m is negative, y stays in the visible middle band.
    // 1920 x 1080, height kept: x runs from -m to 1024 + m, m = (1920 / 1081 * 768 - 1024) / 2.
    const float m_tall = (1024.0f / (1280.0f / 1025.0f) - 768.0f) / 2.0f;
    // m_wide is about -95.7, so y stays within 95.7 to 672.3; m_side is about 170, so x reaches
    // from -170 to 1194.
    const float m_wide = (1024.0f / (1920.0f / 1081.0f) - 768.0f) / 2.0f;
    const float m_side = (1920.0f / 1081.0f * 768.0f - 1024.0f) / 2.0f;
    const Case cases[] = {
        {"tall top", Geometry(1280, 1024, 0), -100, -100, 0, -m_tall},
        {"tall bottom", Geometry(1280, 1024, 0), 3000, 3000, 1024, 768 + m_tall},
        {"tall inside", Geometry(1280, 1024, 0), 640, 10, 512, 8 - m_tall},
        {"wide top", Geometry(1920, 1080, 0), -100, -100, 0, -m_wide},
        {"wide bottom", Geometry(1920, 1080, 0), 3000, 3000, 1024, 768 + m_wide},
        {"side left", Geometry(1920, 1080, 1), -100, -100, -m_side, 0},
        {"side right", Geometry(1920, 1080, 1), 3000, 3000, 1024 + m_side, 768},
    };
    EXPECT_NEAR(m_tall, 26.0f, 0.01f);
    EXPECT_LT(m_wide, 0.0f);
    for (const Case& c : cases)
    {
        MouseInput mouse(nullptr);
        mouse.Apply(Cursor(c.cursor_x, c.cursor_y), c.geometry, 0);
        float x, y;
        mouse.GetPosition(&x, &y);
        EXPECT_NEAR(x, c.x, 0.01f) << c.what;
        EXPECT_NEAR(y, c.y, 0.01f) << c.what;
    }
}

TEST(MouseInput, DeviceMotionMovesTheVirtualCursorBySpeed)
{
    MouseInput mouse(nullptr);
    mouse.SetSpeed(0.5f);
    InputGeometry geometry = Geometry(1024, 768, 0);
    mouse.Apply(Motion(0, 0), geometry, 0); // at the start position (319, 199)
    // Half speed turns 40, -20 into 20, -10, so 319, 199 becomes 339, 189; the text shows y as 188
    // because 189 - 0.5 loses its fraction. The still frame before sets the position that the
    // delta of 20 is measured from.
    mouse.Apply(Motion(40, -20, 120), geometry, 10);
    float vx, vy;
    mouse.GetVirtualCursor(&vx, &vy);
    EXPECT_FLOAT_EQ(vx, 339.0f);
    EXPECT_FLOAT_EQ(vy, 189.0f);
    EXPECT_STREQ(mouse.GetEventText().CStr(), "MOUSEX_339 MOUSEDX_20 MOUSEY_188 MOUSEDY_-10 MOUSEWHEEL_120 ");
    // The wheel is the motion of the last poll only.
    mouse.Apply(Motion(0, 0), geometry, 20);
    EXPECT_STREQ(mouse.GetEventText().CStr(), "MOUSEX_339 MOUSEDX_0 MOUSEY_188 MOUSEDY_0 MOUSEWHEEL_0 ");
}

TEST(MouseInput, MotionPastTheWindowEdgeStopsAfterTheFirstClampedFrame)
{
    MouseInput mouse(nullptr);
    mouse.SetSpeed(1.0f);
    InputGeometry geometry = Geometry(1024, 768, 0);
    mouse.Apply(Motion(2000, 0), geometry, 0);
    // The frame before clamps 319 + 2000 to 1024, so these 50 more leave x there and the delta is
    // 0 although the device moved.
    mouse.Apply(Motion(50, 0), geometry, 10);
    float x, dx;
    mouse.GetPosition(&x, nullptr);
    mouse.GetDelta(&dx, nullptr);
    EXPECT_FLOAT_EQ(x, 1024.0f);
    EXPECT_FLOAT_EQ(dx, 0.0f);
}

TEST(MouseInput, ButtonTextNamesEachButtonByItsState)
{
    MouseInput mouse(nullptr);
    InputGeometry geometry = Geometry(1024, 768, 0);
    auto press = [&](bool left, bool right, bool middle, int32_t t)
    {
        MouseSample sample = Cursor(10, 10);
        sample.buttons[0] = left;
        sample.buttons[1] = right;
        sample.buttons[2] = middle;
        mouse.Apply(sample, geometry, t);
        return std::string(mouse.GetButtonText().CStr());
    };
    // Each call moves the button history on, so these lines depend on their order. Left is
    // released at 1100 and 1300, 200 ms apart, which makes the double click; right is released
    // just once, at 1200, and so reads UP.
    EXPECT_EQ(press(true, false, true, 1000), " MOUSELEFT_DOWN MOUSEMIDDLE_DOWN");
    EXPECT_EQ(press(false, true, true, 1100), " MOUSELEFT_UP MOUSERIGHT_DOWN MOUSEMIDDLE_DOWN");
    EXPECT_EQ(press(true, false, false, 1200), " MOUSELEFT_DOWN MOUSERIGHT_UP MOUSEMIDDLE_UP");
    EXPECT_EQ(press(false, false, false, 1300), " MOUSELEFT_DOUBLE_CLICK");
    EXPECT_EQ(press(false, false, false, 1400), "");
    EXPECT_EQ(mouse.GetButtonState(0), KEY_STATE_UP);
    EXPECT_EQ(mouse.GetButtonState(7), KEY_STATE_UP);
    EXPECT_FALSE(mouse.IsButtonDown(0)); // no core
}

} // namespace
