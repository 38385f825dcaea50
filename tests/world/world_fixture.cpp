#include "world/world_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/core_render.h"
#include "engine/host/keyboard_input.h"

#include <GLFW/glfw3.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace
{

// One hidden window for the whole test program, never closed: closing the last GL context unloads the driver,
// and what the driver keeps until exit would then be reported as leaks of a module nobody can name.
GLFWwindow* SharedWindow()
{
    static GLFWwindow* window = []
    {
        if (!glfwInit())
        {
            return static_cast<GLFWwindow*>(nullptr);
        }
        glfwWindowHint(GLFW_VISIBLE, GLFW_FALSE);
        return glfwCreateWindow(320, 240, "world test", nullptr, nullptr);
    }();
    return window;
}

} // namespace

void WorldFixture::SetUp()
{
    window_ = SharedWindow();
    if (window_ == nullptr)
    {
        GTEST_SKIP() << "needs an X display";
    }
    glfwMakeContextCurrent(window_);
    char pattern[] = "/tmp/velmoth_world_XXXXXX";
    folder_ = mkdtemp(pattern);
    char cwd[4096];
    previous_folder_ = getcwd(cwd, sizeof(cwd));
    ASSERT_EQ(chdir(folder_.c_str()), 0);
    ResetLogs();
    // No window handle for the input devices.
    world_ = new World(nullptr, 320, 240, 2, "", "DataPC", 1, "packs/Loading.eim");
}

void WorldFixture::TearDown()
{
    delete world_;
    world_ = nullptr;
    if (window_ != nullptr)
    {
        ResetLogs();
        ASSERT_EQ(chdir(previous_folder_.c_str()), 0);
        std::system(("rm -rf '" + folder_ + "'").c_str());
    }
}

void WorldFixture::Write(const std::string& name, const std::string& text)
{
    std::ofstream(name, std::ios::binary) << text;
}

std::string WorldFixture::Read(const std::string& name) const
{
    std::ifstream in(name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WorldFixture::Keys(std::initializer_list<int> down, int32_t now_ms)
{
    bool keys[KeyboardInput::KEY_COUNT] = {};
    for (int code : down)
    {
        keys[code] = true;
    }
    world_->GetCore()->GetKeyboard()->Apply(keys, now_ms);
}
