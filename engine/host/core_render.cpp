/*
 * Starts and stops the render core together with the input objects, and draws frames through it.
 * The constructor brings up the render core, sets the view size and options, and only then creates
 * the input devices and the two objects that use this one; the destructor undoes this in reverse.
 * View size, design size and aspect mode are kept here and handed out together as an
 * InputGeometry. The cursor and button queries ask GLFW directly through the World's window.
 */
#include "engine/host/core_render.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/keyboard_input.h"
#include "engine/host/mouse_input.h"
#include "engine/host/render_calls.h"

#include <GLFW/glfw3.h>

CoreRender* g_core_render = nullptr;

namespace
{

const char* const ENGINE_VERSION = "1.9.4.9";

// Render-core options set at start.
const int OPTION_LOG_LEVEL_LIMIT = 1;
const int OPTION_MESSAGE_QUEUE_SIZE = 2;
const int OPTION_ANISOTROPY_LIMIT = 4;
const int OPTION_RESERVED_5 = 5;
const int OPTION_TEXTURE_LOADING = 6;
const int OPTION_NO_FRAME_INTERPOLATION = 7;
const int OPTION_SHADOW_MAP_SIZE = 8;
const int OPTION_SHADER_DUMP = 12;

void PassCoreLogLevel()
{
    // One level drives both options, so changing the core channel's level also moves the shader
    // dump setting.
    float level = static_cast<float>(GetLogLevel(LOG_CHANNEL_CORE));
    render_calls::SetOption(OPTION_LOG_LEVEL_LIMIT, level);
    render_calls::SetOption(OPTION_SHADER_DUMP, level);
}

} // namespace

CoreRender::CoreRender(World* world, int width, int height, int shader_level, bool use_pack_files,
                       EngineString loading_image)
    : world_(world), shader_level_(shader_level), use_pack_files_(use_pack_files),
      loading_image_(loading_image), sound_device_name_("Default"), input_system_(nullptr),
      keyboard_device_(nullptr), mouse_device_(nullptr), keyboard_(nullptr), mouse_(nullptr),
      double_click_time_(DEFAULT_DOUBLE_CLICK_MS), view_width_(1024.0f), view_height_(768.0f),
      design_width_(1024.0f), design_height_(768.0f), aspect_mode_(0), ignore_pack_files_(0),
      field_of_view_(45.0f), near_plane_(0.01f), far_plane_(100.0f), font_material_(0)
{
    // Set before any other start-up step, so that code reached from the rest of the constructor
    // can already find this object.
    g_core_render = this;
    render_calls::StartRenderCore(shader_level_);
    // Must follow StartRenderCore, since it calls into the render core. It also replaces the 1024
    // x 768 view size of the initializer list, while the device pointers are still null.
    Resize(width, height);
    EngineLog(-1, "TORV5 Engine %s", ENGINE_VERSION);
    EngineLog(-1, "CoreRender: Initilaized %d x %d", width, height);
    PassCoreLogLevel();
    render_calls::SetOption(OPTION_MESSAGE_QUEUE_SIZE, 4096.0f);
    render_calls::SetOption(OPTION_TEXTURE_LOADING, 1.0f);
    render_calls::SetOption(OPTION_RESERVED_5, 0.0f);
    render_calls::SetOption(OPTION_NO_FRAME_INTERPOLATION, 0.0f);
    render_calls::SetOption(OPTION_ANISOTROPY_LIMIT, 1.0f);
    render_calls::SetOption(OPTION_SHADOW_MAP_SIZE, 1024.0f);
    InitInput();
    keyboard_ = new KeyboardInput(this);
    mouse_ = new MouseInput(this);
}

CoreRender::~CoreRender()
{
    // The input objects go first, then the devices that InitInput set up, and the render core
    // last.
    delete mouse_;
    mouse_ = nullptr;
    delete keyboard_;
    keyboard_ = nullptr;
    ReleaseInput();
    render_calls::StopRenderCore();
    // Another CoreRender may have put itself here since; its pointer must survive this destructor.
    if (g_core_render == this)
    {
        g_core_render = nullptr;
    }
}

void CoreRender::Render()
{
    // Every frame, so that Ctrl+1 and Ctrl+2 take effect at once.
    PassCoreLogLevel();
    render_calls::RenderFrame();
    render_calls::FinishFrame();
}

void CoreRender::Resize(int width, int height)
{
    if (IsLogFileOpen(LOG_CHANNEL_ENGINE))
    {
        EngineLog(0, "CoreRender: Size %d x %d", width, height);
    }
    view_width_ = static_cast<float>(static_cast<unsigned>(width));
    view_height_ = static_cast<float>(static_cast<unsigned>(height));
    render_calls::ResizeView(width, height);
    ClipMouseDevice();
}

void CoreRender::SetDesignSize(float width, float height)
{
    design_width_ = width;
    design_height_ = height;
}

InputGeometry CoreRender::GetInputGeometry() const
{
    // The result is a copy: a later Resize, SetDesignSize or SetAspectMode does not alter it, so
    // callers need to fetch it again after a change.
    InputGeometry geometry;
    geometry.view_width = view_width_;
    geometry.view_height = view_height_;
    geometry.design_width = design_width_;
    geometry.design_height = design_height_;
    geometry.aspect_mode = aspect_mode_;
    return geometry;
}

void CoreRender::GetSystemCursor(float* x, float* y) const
{
    // Without a window both coordinates come out as 0.
    double cursor_x = 0.0;
    double cursor_y = 0.0;
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    if (window != nullptr)
    {
        glfwGetCursorPos(window, &cursor_x, &cursor_y);
    }
    *x = static_cast<float>(cursor_x);
    *y = static_cast<float>(cursor_y);
}

bool CoreRender::IsSystemButtonDown(int button) const
{
    // Maps button numbers to GLFW's: 0 is left, 1 is right and 2 is middle.
    static const int BUTTONS[3] = {GLFW_MOUSE_BUTTON_LEFT, GLFW_MOUSE_BUTTON_RIGHT, GLFW_MOUSE_BUTTON_MIDDLE};
    GLFWwindow* window = static_cast<GLFWwindow*>(GetWindow());
    // The window and range tests come first, so button 3 or -1 gives false without reading outside
    // the table.
    return window != nullptr && button >= 0 && button < 3 &&
           glfwGetMouseButton(window, BUTTONS[button]) == GLFW_PRESS;
}

void CoreRender::ShowProxyModels(bool visible)
{
    // The proxy material and its two shaders are core resources, which are not loaded yet.
    (void)visible;
}

void CoreRender::LoadCoreResources(bool use_pack_files)
{
    // The core packs and resources come with the pack manager.
    (void)use_pack_files;
}
