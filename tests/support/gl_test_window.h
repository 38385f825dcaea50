#pragma once

// A hidden window with a current OpenGL context, for tests that need GL (run them under Xvfb with Mesa).
//
//   GlTestWindow window;               // 64 x 64, GLFW 3.3 compatibility profile
//   ASSERT_TRUE(window.ok()) << window.error();
//   ... GL calls, initRenderCore ...
//
// The context has 8/8/8/8 colour, 24 depth and 8 stencil bits, like the engine's window. The destructor
// destroys the window; GLFW itself stays initialised for the rest of the process (see the .cpp). Mesa reads
// variables such as MESA_EXTENSION_OVERRIDE once per process, when the first context is made:
// contextMadeBefore() tells a test that sets one whether it came too late.

struct GLFWwindow;

class GlTestWindow
{
  public:
    enum Profile
    {
        COMPATIBILITY_33, // what the engine asks for: GL 3.3 compatibility (fixed function beside GLSL)
        ANY_VERSION,      // no version asked: whatever the driver offers (for version-override tests)
    };

    explicit GlTestWindow(int width = 64, int height = 64, Profile profile = COMPATIBILITY_33);
    ~GlTestWindow();
    GlTestWindow(const GlTestWindow&) = delete;
    GlTestWindow& operator=(const GlTestWindow&) = delete;

    bool ok() const { return window_ != nullptr; }
    const char* error() const { return error_; }
    GLFWwindow* window() const { return window_; }

    // Whether any GlTestWindow made a context earlier in this process.
    static bool contextMadeBefore();

  private:
    GLFWwindow* window_ = nullptr;
    const char* error_ = "";
};
