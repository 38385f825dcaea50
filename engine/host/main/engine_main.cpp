#include "engine/host/main/engine_main.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/engine_trace.h"
#include "engine/host/main/developer_keys.h"
#include "engine/host/main/focus_pause.h"
#include "engine/host/main/start_settings.h"
#include "engine/host/main/window_icon.h"
#include "engine/host/main/window_size_limit.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/script/shell/game_shell.h"
#include "engine/world/world.h"
#include "platform/clock.h"
#include "platform/dialogs.h"
#include "platform/folders.h"
#include "platform/window_services.h"

#include <GLFW/glfw3.h>
#include <OIS/OISKeyboard.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace
{

const char* const VIDEO_MODE_ERROR =
    "Video Mode is not supported.\nTry setup to change video settings(i.e. Resolution, Antialiasin).";
const int KEY_TAB = 15;
// A paused world with the focus waits for the window's next event; the input library holds the pointer and
// keyboard grabs, so that event may never come to the window: the wait gives up after this long.
const double FOCUS_WAIT_SECONDS = 0.5;

// The window library's own reason for a failure, for the player's console and the log.
void ReportWindowError(int code, const char* description)
{
    std::fprintf(stderr, "GLFW error %d: %s\n", code, description ? description : "");
    EngineLog(0, "GLFW error %d: %s", code, description ? description : "");
}

// Asks for a build; false when the player cancels.
bool AskForBuild(EngineString* build_path)
{
    std::string folder = platform::GetCurrentFolder();
    static const platform::FileFilter filters[] = {
        {"Build Files ", "*.eb5;*.ebt;*.ebb;*.ebr"},
        {"All files", "*.*"},
    };
    std::string chosen;
    if (!platform::OpenFileDialog("Open Build", filters, 2, &chosen))
    {
        return false;
    }
    *build_path = chosen.c_str();
    platform::SetCurrentFolder(folder.c_str());
    return true;
}

// The build's absolute path in the engine's own form, with "\" between the folders, so that the build's
// folder is the text before its last "\" and every "%s\%s" path the engine joins to it resolves.
EngineString FullBuildPath(const EngineString& build_path)
{
    std::string full = platform::GetFullPathName(build_path.CStr());
    if (full.empty())
    {
        return build_path;
    }
    for (char& c : full)
    {
        if (c == '/')
        {
            c = '\\';
        }
    }
    return EngineString(full.c_str());
}

// A size the display cannot give is held to the largest it can, with a log line, instead of failing in X.
void HoldWindowSize(GraphicsSettings& settings)
{
    int desktop_width = 0;
    int desktop_height = 0;
    if (platform::GetDesktopSize(&desktop_width, &desktop_height) && settings.width <= desktop_width &&
        settings.height <= desktop_height)
    {
        return; // the desktop's own size is always there: no probe window needed
    }
    int max_width = 0;
    int max_height = 0;
    ProbeLargestWindowSize(&max_width, &max_height);
    const int asked_width = settings.width;
    const int asked_height = settings.height;
    if (ClampWindowSize(&settings.width, &settings.height, max_width, max_height))
    {
        EngineLog(-1, "Window size %dx%d is larger than the display allows; using %dx%d", asked_width,
                  asked_height, settings.width, settings.height);
    }
}

GLFWwindow* OpenWindow(GraphicsSettings& settings)
{
    glfwWindowHint(GLFW_SAMPLES, settings.antialiasing_level > 0 ? settings.antialiasing_level : 0);
    glfwWindowHint(GLFW_RED_BITS, 8);
    glfwWindowHint(GLFW_GREEN_BITS, 8);
    glfwWindowHint(GLFW_BLUE_BITS, 8);
    glfwWindowHint(GLFW_ALPHA_BITS, 8);
    glfwWindowHint(GLFW_DEPTH_BITS, 24);
    glfwWindowHint(GLFW_STENCIL_BITS, 8);
    glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_API);
    glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_ANY_PROFILE);
    GLFWmonitor* monitor = settings.fullscreen ? glfwGetPrimaryMonitor() : nullptr;
    GLFWwindow* window = glfwCreateWindow(settings.width, settings.height, "Fennrow", monitor, nullptr);
    if (window == nullptr)
    {
        return nullptr;
    }
    glfwMakeContextCurrent(window);
    glfwGetWindowSize(window, &settings.width, &settings.height);
    glfwSetWindowTitle(window, "Fennrow");
    SetWindowIcon(window);
    if (!settings.vsync)
    {
        glfwSwapInterval(0);
    }
    return window;
}

// A test hook: VELMOTH_LOAD_SCREEN_SHOT names a screenshot of the load screen, taken from the back buffer
// before the first swap shows it.
void SaveLoadScreenShot(World& world)
{
    const char* name = std::getenv("VELMOTH_LOAD_SCREEN_SHOT");
    if (name != nullptr && name[0] != '\0')
    {
        world.SaveScreenshot(name);
    }
}

void SwapBuffers(GLFWwindow* window)
{
    glfwSwapBuffers(window);
    glfwPollEvents();
}

// Focus: an inactive or iconified window pauses the world and slows the loop; the focus coming back resumes
// the pause it made, with cleared key states.
void HandleFocus(GLFWwindow* window, World& world, FocusPause& focus)
{
    switch (focus.Decide(platform::IsWindowInFront(window), world.IsPaused()))
    {
    case FocusAction::None:
        return;
    case FocusAction::Pause:
        world.Pause();
        platform::SleepMs(10);
        return;
    case FocusAction::Idle:
        platform::SleepMs(10);
        return;
    case FocusAction::Resume:
        break;
    }
    glfwWaitEventsTimeout(FOCUS_WAIT_SECONDS);
    CoreRender* core = world.GetCore();
    if (KeyboardInput* keyboard = core->GetKeyboard())
    {
        keyboard->ClearStates();
    }
    core->CaptureInputDevices();
    OIS::Keyboard* device = core->GetKeyboardDevice();
    if (device != nullptr && device->isKeyDown(static_cast<OIS::KeyCode>(KEY_TAB)))
    {
        core->RecreateInputDevices();
    }
    TraceLine("focus return: key states cleared");
    world.Play(false);
}

void RunFrames(GLFWwindow* window, World& world, int antialiasing_level, const EngineString& build_path)
{
    DeveloperToggles toggles;
    FocusPause focus;
    while ((world.IsRunning() || world.IsPaused()) && !glfwWindowShouldClose(window))
    {
        HandleFocus(window, world, focus);
        if (HandleDeveloperKeys(world, toggles, build_path))
        {
            return;
        }
        if (antialiasing_level > 0)
        {
            enableMultisample();
        }
        world.Frame(false);
        if (!world.IsRunning() && !world.IsPaused())
        {
            return;
        }
        QueueDeveloperOverlays(world, toggles);
        SwapBuffers(window);
    }
}

} // namespace

int RunEngine(int argc, const char* const* argv)
{
    SetLogLevel(LOG_CHANNEL_CORE, -1);
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    SetLogLevel(LOG_CHANNEL_SCRIPT, 1);

    CommandLine line = ParseCommandLine(argc, argv);
    TellMissingNamedFiles(line);
    EngineString build_path = line.build_path;
    if (build_path.IsEmpty() || !FileExists(build_path))
    {
        if (!AskForBuild(&build_path))
        {
            return 1;
        }
    }
    GraphicsSettings settings = ReadGraphicsSettings(line.settings_file);

    glfwSetErrorCallback(ReportWindowError);
    if (!glfwInit())
    {
        platform::ShowMessageBox("Error", VIDEO_MODE_ERROR);
        return 1;
    }
    if (settings.width < 1 || settings.height < 1)
    {
        platform::GetDesktopSize(&settings.width, &settings.height);
    }
    HoldWindowSize(settings);
    build_path = FullBuildPath(build_path);
    EngineString build_folder = CutAtLast(build_path, '\\');

    GLFWwindow* window = OpenWindow(settings);
    if (window == nullptr)
    {
        glfwTerminate();
        platform::ShowMessageBox("Error", VIDEO_MODE_ERROR);
        return 1;
    }

    bool loaded = false;
    // What the Error box says when the game cannot start.
    EngineString refusal = "Invalid Build File";
    {
        World world(window, settings.width, settings.height, settings.shader_level, build_folder, "DataPC", 1,
                    "packs/Loading.eim");
        CoreRender* core = world.GetCore();
        if (core->IsRenderCoreStarted())
        {
            // The build's scripts run in the game shell, which the World drives from its frame.
            world.SetGameShell(std::unique_ptr<GameShellLink>(new GameShell(world)));
            platform::ShowWindowCursor(window, false);
            SaveLoadScreenShot(world);
            SwapBuffers(window);
            core->LoadCoreResources(true);
            world.GetRoot()->SetFlag(1, false);
            world.GetRoot()->SetFlag(1, true);
            core->SetDebugLines(false, core->GetDebugSkeletons());
        }
        // Without a renderer or its core packs the engine could only show a grey or black window: it says
        // why and ends, as for a build it cannot load.
        const EngineString& start_fault = core->GetStartFault();
        if (!start_fault.IsEmpty())
        {
            refusal = start_fault;
        }
        else
        {
            loaded = world.LoadBuild(build_path);
        }
        if (loaded)
        {
            world.Play(false);
            RunFrames(window, world, settings.antialiasing_level, build_path);
            world.Stop(false);
        }
    }
    // The window goes (which also gives a full-screen monitor its video mode back); the window library itself
    // is left to the process exit. Terminating it closes the X connection, which unloads the GL driver while
    // the driver still holds memory it means to keep: the leak checker then reports that memory against a
    // module that is no longer there, and it cannot be told apart from a real leak.
    glfwDestroyWindow(window);
    if (!loaded)
    {
        // Shown once the world is gone: its input devices hold the keyboard and pointer grabs, which would
        // keep the player from the box, and only their release gives the X server its key auto-repeat back.
        platform::ShowMessageBox("Error", refusal.CStr());
        return 1;
    }
    return 0;
}
