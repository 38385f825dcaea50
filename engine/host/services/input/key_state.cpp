/*
 * Steps one key or button: a raw down reading passes the spent filter first, then moves the state,
 * with releases timed on a wrapping clock.
 */
#include "engine/host/services/input/key_state.h"

#include "platform/clock.h"

int32_t ProcessClockMs()
{
    static const uint64_t start = platform::MonotonicNanoseconds();
    return static_cast<int32_t>((platform::MonotonicNanoseconds() - start) / 1000000u);
}

bool CountsAsDown(bool down, bool* spent)
{
    if (*spent)
    {
        *spent = down;
        return false;
    }
    return down;
}

KeyState StepKeyState(KeyState previous, bool down, int32_t now_ms, int32_t double_click_ms,
                      int32_t* last_release)
{
    if (down)
    {
        return KEY_STATE_HELD;
    }
    if (previous != KEY_STATE_HELD)
    {
        return KEY_STATE_UP;
    }
    // Wrapping subtraction: the clock is 32-bit, as the one the timings were made for.
    int32_t since =
        static_cast<int32_t>(static_cast<uint32_t>(now_ms) - static_cast<uint32_t>(*last_release));
    *last_release = now_ms;
    // With 600 ms, releases at 1000 and 1400 give a double click; a third at 1900 is another,
    // since each release restarts the count.
    return since < double_click_ms ? KEY_STATE_DOUBLE_CLICK : KEY_STATE_RELEASED;
}
