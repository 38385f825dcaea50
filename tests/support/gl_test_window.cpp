#include "support/gl_test_window.h"

#include "engine/render/api/render_api.h"

#include <GLFW/glfw3.h>

namespace
{
bool contextMade = false;
}

GlTestWindow::GlTestWindow(int width, int height, Profile profile)
{
    if (glfwInit() != GLFW_TRUE)
    {
        error_ = "glfwInit failed (no display? run under xvfb-run)";
        return;
    }
    glfwDefaultWindowHints();
    glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    if (profile == COMPATIBILITY_33)
    {
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
        glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_COMPAT_PROFILE);
    }
    window_ = glfwCreateWindow(width, height, "velmoth test", nullptr, nullptr);
    if (window_ == nullptr)
    {
        error_ = "glfwCreateWindow failed";
        return;
    }
    contextMade = true;
    glfwMakeContextCurrent(window_);
    // The test is the render core's host here: it hands over its window library's lookup, as CoreRender does.
    setWindowProcLookup(glfwGetProcAddress);
}

GlTestWindow::~GlTestWindow()
{
    if (window_ == nullptr)
        return;
    glfwMakeContextCurrent(nullptr);
    glfwDestroyWindow(window_);
    // GLFW stays initialised until the process ends: ending it closes the X display, which unloads the GL
    // driver, and the driver's own never-freed allocations would then reach the leak checker without a
    // library name that its suppressions could match.
}

bool GlTestWindow::contextMadeBefore()
{
    return contextMade;
}
