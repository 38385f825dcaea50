#pragma once

// What the engine asked of the system about its window: the desktop size, the cursor, and the glue that lets
// the input library share the window with GLFW.

#include <cstddef>
#include <cstdint>

struct GLFWwindow;

namespace platform
{

// The primary monitor's current video mode; false (and nothing written) when GLFW has no monitor.
// Needs glfwInit.
bool GetDesktopSize(int* width, int* height);

// Shows or hides the system cursor over the window.
void ShowWindowCursor(GLFWwindow* window, bool show);

// Whether the window is in front: it has the focus and is not iconified. False without a window.
bool IsWindowInFront(GLFWwindow* window);

// The X window id of a GLFW window, which the input library takes as "WINDOW".
unsigned long GetNativeWindowId(GLFWwindow* window);

// X lets one client select button presses on a window, and GLFW's connection already does: the input
// library's own connection would fail to make its mouse. The engine takes its buttons from the input library,
// so GLFW's connection gives them up (and waits until the server has it), and takes them back when that mouse
// cannot be made.
void SelectButtonEvents(GLFWwindow* window, bool selected);

// The system mouse speed on the 1 to 20 scale the engine's mouse speed is based on.
int GetSystemMouseSpeed();

} // namespace platform
