/*
 * Answers questions about the desktop and the window through GLFW, and talks to the X server
 * directly to change which mouse button events GLFW's connection receives. A null window is
 * accepted throughout and gives false, 0 or no action.
 */
#include "platform/window_services.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

namespace platform
{

bool GetDesktopSize(int* width, int* height)
{
    GLFWmonitor* monitor = glfwGetPrimaryMonitor();
    const GLFWvidmode* mode = monitor ? glfwGetVideoMode(monitor) : nullptr;
    if (mode == nullptr)
    {
        return false;
    }
    *width = mode->width;
    *height = mode->height;
    return true;
}

void ShowWindowCursor(GLFWwindow* window, bool show)
{
    if (window != nullptr)
    {
        glfwSetInputMode(window, GLFW_CURSOR, show ? GLFW_CURSOR_NORMAL : GLFW_CURSOR_HIDDEN);
    }
}

bool IsWindowInFront(GLFWwindow* window)
{
    return window != nullptr && glfwGetWindowAttrib(window, GLFW_FOCUSED) &&
           !glfwGetWindowAttrib(window, GLFW_ICONIFIED);
}

unsigned long GetNativeWindowId(GLFWwindow* window)
{
    return window ? static_cast<unsigned long>(glfwGetX11Window(window)) : 0;
}

void SelectButtonEvents(GLFWwindow* window, bool selected)
{
    Display* display = glfwGetX11Display();
    Window x_window = window ? glfwGetX11Window(window) : 0;
    if (display == nullptr || x_window == 0)
    {
        return;
    }
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, x_window, &attributes) == 0)
    {
        return;
    }
    long buttons = ButtonPressMask | ButtonReleaseMask;
    // XSelectInput replaces this connection's whole event mask for the window. Starting from the
    // present mask and changing just the two button bits keeps the other events that GLFW relies
    // on.
    long mask = selected ? attributes.your_event_mask | buttons : attributes.your_event_mask & ~buttons;
    XSelectInput(display, x_window, mask);
    // Xlib may still hold the request in its output buffer; the round trip makes it take effect
    // before another connection asks for the buttons.
    XSync(display, False);
}

int GetSystemMouseSpeed()
{
    // X has no speed setting on the Windows scale; 10 is that system's default.
    return 10;
}

} // namespace platform
