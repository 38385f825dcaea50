/*
 * Gathers the window's key events into two marks per scan code: down now, and pressed since last
 * asked. The second keeps a tap that begins and ends between two polls; a query clears it.
 */
#include "engine/host/services/input/system_keys.h"

#include "platform/key_codes.h"

#include <GLFW/glfw3.h>

namespace
{

const int KEY_COUNT = 256;
const uint32_t LCONTROL = 29;
const uint32_t RCONTROL = 157;

bool g_down[KEY_COUNT];
bool g_pressed[KEY_COUNT];

void OnKey(GLFWwindow*, int, int key_code, int action, int)
{
    // Repeats are left out: the key is already marked down, and a repeat would renew the pressed
    // mark after a query had cleared it.
    if (action == GLFW_PRESS || action == GLFW_RELEASE)
    {
        ApplySystemKeyEvent(key_code, action == GLFW_PRESS);
    }
}

bool TakeKey(uint32_t code)
{
    bool result = g_down[code] || g_pressed[code];
    g_pressed[code] = false;
    return result;
}

} // namespace

void ApplySystemKeyEvent(int key_code, bool pressed)
{
    uint32_t code = platform::ScanCodeOfX11KeyCode(key_code);
    if (code == 0)
    {
        return;
    }
    g_down[code] = pressed;
    if (pressed)
    {
        g_pressed[code] = true;
    }
}

void StartSystemKeys(GLFWwindow* window)
{
    for (int i = 0; i < KEY_COUNT; ++i)
    {
        g_down[i] = false;
        g_pressed[i] = false;
    }
    if (window != nullptr)
    {
        glfwSetKeyCallback(window, OnKey);
    }
}

bool IsSystemKeyDown(uint32_t scan_code)
{
    if (scan_code == 0 || scan_code >= KEY_COUNT - 1)
    {
        return false;
    }
    if (scan_code == LCONTROL || scan_code == RCONTROL)
    {
        // Both are taken before the or, so that its short cut cannot leave the right key's mark
        // set.
        bool left = TakeKey(LCONTROL);
        bool right = TakeKey(RCONTROL);
        return left || right;
    }
    return TakeKey(scan_code);
}
