#pragma once

// The state byte of one key or mouse button, and the one rule by which it moves from frame to frame.

#include <cstdint>

typedef uint8_t KeyState;

const KeyState KEY_STATE_UP = 0;
const KeyState KEY_STATE_HELD = 1;     // down at this frame's update
const KeyState KEY_STATE_RELEASED = 2; // released at this frame's update
const KeyState KEY_STATE_DOUBLE_CLICK =
    3; // released less than the double-click time after the previous release

const int32_t DEFAULT_DOUBLE_CLICK_MS = 600;

// Milliseconds since the program started, on the monotonic clock (a double click is timed in wall time).
int32_t ProcessClockMs();

// The next state of a key that was in previous and is down or up now. A release of a held key is a double
// click when now - *last_release is below double_click_ms; every release stores now in *last_release.
// Released states last one update: the next gives up or held.
KeyState StepKeyState(KeyState previous, bool down, int32_t now_ms, int32_t double_click_ms,
                      int32_t* last_release);

// Whether a key that is down or up now counts as down. A press spent elsewhere (one that skipped a film,
// marked in *spent) counts as up until the key is let go, which clears the mark: the press and its release
// give no event.
bool CountsAsDown(bool down, bool* spent);
