/*
 * Tracks the keyboard by scan code from GLFW key events. An event's native key code is translated
 * to a scan code, which indexes two tables: whether the key is down now, and whether it was
 * pressed since it was last asked for. A query reads both and clears the second, so a tap shorter
 * than the polling interval is still reported, but to one query.
 */
#include "engine/host/system_keys.h"

#include <GLFW/glfw3.h>

namespace
{

const int KEY_COUNT = 256;
const uint32_t LCONTROL = 29;
const uint32_t RCONTROL = 157;

bool g_down[KEY_COUNT];
bool g_pressed[KEY_COUNT];

struct ExtendedKey
{
    int evdev;
    uint8_t scan_code;
};

// Beyond the main block (evdev 1 to 88 are the scan codes themselves) the two numberings part.
const ExtendedKey EXTENDED_KEYS[] = {
    {92, 121},  {94, 123},  {96, 156},  {97, 157},  {98, 181},  {99, 183},  {100, 184},
    {102, 199}, {103, 200}, {104, 201}, {105, 203}, {106, 205}, {107, 207}, {108, 208},
    {109, 209}, {110, 210}, {111, 211}, {119, 197}, {125, 219}, {126, 220}, {127, 221},
    {142, 223}, {183, 100}, {184, 101}, {185, 102},
};

void OnKey(GLFWwindow*, int, int key_code, int action, int)
{
    // GLFW_REPEAT is dropped, so a held key does not set its pressed mark again after a query
    // cleared it.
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
    uint32_t code = ScanCodeOfX11KeyCode(key_code);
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

uint32_t ScanCodeOfX11KeyCode(int key_code)
{
    // X11 key codes are evdev codes plus 8: 37 gives 29, left control, directly, while 105 gives
    // 97, which the table maps to 157.
    int evdev = key_code - 8;
    if (evdev >= 1 && evdev <= 88)
    {
        return static_cast<uint32_t>(evdev);
    }
    for (const ExtendedKey& key : EXTENDED_KEYS)
    {
        if (key.evdev == evdev)
        {
            return key.scan_code;
        }
    }
    return 0;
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
        // Both keys are taken before the results are combined; a short-circuited || would leave
        // the right key's press marked for a later query.
        bool left = TakeKey(LCONTROL);
        bool right = TakeKey(RCONTROL);
        return left || right;
    }
    return TakeKey(scan_code);
}
