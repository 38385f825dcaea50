// The peer of the start-up benchmark: what any program that draws through the window library does before
// its first frame shows, and nothing more. It opens a window with the hints and size that the engine takes
// for the demo (Engine.config: 1024 x 768, windowed, no antialiasing), clears it, shows that frame and
// writes "first frame" on standard output; then it waits to be ended.

#include <GLFW/glfw3.h>

#include <cstdio>

namespace
{

typedef void (*ClearColorCall)(float, float, float, float);
typedef void (*ClearCall)(unsigned int);
const unsigned int kColorBufferBit = 0x00004000;

} // namespace

int main()
{
    if (!glfwInit())
        return 1;
    glfwWindowHint(GLFW_SAMPLES, 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
    GLFWwindow* window = glfwCreateWindow(1024, 768, "Fennrow", nullptr, nullptr);
    if (window == nullptr)
        return 1;
    glfwMakeContextCurrent(window);
    // The GL calls are fetched as the engine fetches its own, so that the peer links no GL library.
    const ClearColorCall clearColor = reinterpret_cast<ClearColorCall>(glfwGetProcAddress("glClearColor"));
    const ClearCall clear = reinterpret_cast<ClearCall>(glfwGetProcAddress("glClear"));
    if (clearColor == nullptr || clear == nullptr)
        return 1;
    clearColor(0.0f, 0.0f, 0.0f, 1.0f);
    clear(kColorBufferBit);
    glfwSwapBuffers(window);
    glfwPollEvents();
    std::printf("first frame\n");
    std::fflush(stdout);
    while (!glfwWindowShouldClose(window))
        glfwWaitEvents();
    return 0;
}
