#pragma once

// Key states from the window's own key events, for when the input library could not make a keyboard. Keys are
// named by DirectInput scan code, as the engine names them everywhere else.

#include <cstdint>

struct GLFWwindow;

// Starts following the window's key events.
void StartSystemKeys(GLFWwindow* window);

// Down now, or pressed since the previous query of the same key. Either Ctrl answers for both, as the system
// the games were made for reported them.
bool IsSystemKeyDown(uint32_t scan_code);

// One key event of the window (an X key code pressed or released).
void ApplySystemKeyEvent(int key_code, bool pressed);
