#pragma once

// The World's render core needs a current GL context: the benchmarks that run a real World make a hidden
// window's current, under Xvfb when there is no display.

#include <GLFW/glfw3.h>

#include <cstdio>

namespace bench
{

// False, with a line on stderr naming the benchmark, when there is no display or no window.
inline bool MakeHiddenGlContext(const char* benchmark)
{
    if (!glfwInit())
    {
        std::fprintf(stderr, "%s needs an X display\n", benchmark);
        return false;
    }
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    GLFWwindow* window = glfwCreateWindow(64, 64, "bench", nullptr, nullptr);
    if (window == nullptr)
    {
        std::fprintf(stderr, "%s: no GL window\n", benchmark);
        return false;
    }
    glfwMakeContextCurrent(window);
    return true;
}

} // namespace bench
