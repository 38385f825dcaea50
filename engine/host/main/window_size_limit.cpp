/*
 * Finds the GL's size limit through a short-lived hidden window, and lowers sizes to a limit.
 */
#include "engine/host/main/window_size_limit.h"

#include "engine/render/api/render_api.h"

#include <GLFW/glfw3.h>

bool ClampWindowSize(int* width, int* height, int max_width, int max_height)
{
    bool reduced = false;
    // The proportions are not kept: 40000x600 held to 32767x32767 becomes 32767x600.
    if (*width > max_width)
    {
        *width = max_width;
        reduced = true;
    }
    if (*height > max_height)
    {
        *height = max_height;
        reduced = true;
    }
    return reduced;
}

void ProbeLargestWindowSize(int* width, int* height)
{
    *width = X_LARGEST_WINDOW_DIMENSION;
    *height = X_LARGEST_WINDOW_DIMENSION;
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    GLFWwindow* probe = glfwCreateWindow(16, 16, "probe", nullptr, nullptr);
    // Without this second reset the next window created would be hidden too.
    glfwDefaultWindowHints();
    if (probe == nullptr)
    {
        return;
    }
    // The size query needs a current context; the one found here, possibly null, is put back
    // before the probe goes.
    GLFWwindow* previous = glfwGetCurrentContext();
    glfwMakeContextCurrent(probe);
    int gl_width = 0;
    int gl_height = 0;
    if (getLargestWindowSize(&gl_width, &gl_height))
    {
        ClampWindowSize(width, height, gl_width, gl_height);
    }
    glfwMakeContextCurrent(previous);
    glfwDestroyWindow(probe);
}
