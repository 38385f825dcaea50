// The engine on the demo build: what "Engine.log" begins with, the load screen, the frames of the no-camera
// pipeline, the developer overlays in the core font and the core log.

#include "host_core/process_settings.h"
#include "host_core/tga_pixels.h"
#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace engine_test
{
namespace
{

// "model name" of the first processor in /proc/cpuinfo, as the report gives it.
std::string ProcessorName()
{
    for (const std::string& line : Lines(ReadFile("/proc/cpuinfo")))
    {
        if (line.compare(0, 10, "model name") == 0)
        {
            size_t at = line.find(':');
            at = line.find_first_not_of(' ', at + 1);
            return at == std::string::npos ? "" : line.substr(at);
        }
    }
    return "";
}

// The core's own behaviour is seen on a scene of nothing but itself beside the demo's core packs: the demo's
// game would draw its camera, cursor and scenes over the core's frames, and its intro film takes the keys.
const char PLAIN_SCENE[] = "<Root>\n\t<Entity name=\"Scene\"/>\n</Root>\n";

class CoreRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!IsDisplayAvailable())
        {
            GTEST_SKIP() << "needs an X display";
        }
    }

    // The demo with its generated core packs, 640 x 480, in the engine's scratch folder.
    // The demo's folder with its core packs; own_build, when given, is a build of the test's own played
    // instead of the demo's (one without the demo's camera, say).
    void StartOnDemo(EngineProcess& engine, const char* own_build = nullptr)
    {
        const std::string demo = VELMOTH_DEMO_FOLDER;
        ASSERT_TRUE(FileExists(demo + "/DataPC/packs/core.erp"))
            << "the demo_game target makes the core packs";
        RunCommand("cp -r '" + demo + "/DataPC' '" + demo + "/Demo.eb5' '" + engine.Folder() +
                   "/' && mkdir -p '" + engine.Folder() + "/Screenshots'");
        WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
        if (own_build != nullptr)
        {
            WriteFile(engine.Folder() + "/Own.eb5", own_build);
        }
        engine.Start({own_build != nullptr ? "Own.eb5" : "Demo.eb5"});
        ASSERT_FALSE(engine.FocusWindow().empty()) << engine.Errors();
        ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos) << engine.Errors();
    }

    // Ctrl+F7 and the screenshot it wrote (the only file of the folder, removed after reading).
    TgaPixels Screenshot(EngineProcess& engine)
    {
        const std::string folder = engine.Folder() + "/Screenshots";
        RunCommand("rm -f '" + folder + "'/*.tga");
        EXPECT_NE(engine.DeveloperKey("F7"), std::string::npos) << engine.Errors();
        TgaPixels pixels;
        const std::string name = RunCommand("ls '" + folder + "'");
        EXPECT_TRUE(ReadTga(folder + "/" + name, &pixels)) << name;
        return pixels;
    }
};

TEST_F(CoreRun, EngineLogBeginsWithTheBannerTheSystemReportAndTheWindowSize)
{
    EngineProcess engine("log");
    StartOnDemo(engine, PLAIN_SCENE);
    std::vector<std::string> lines = Lines(ReadFile(engine.Folder() + "/Engine.log"));
    ASSERT_GE(lines.size(), 15u);
    const std::string rule = "-----------------------------";
    EXPECT_EQ(lines[0], "TORV5 Engine 1.9.4.9");
    EXPECT_EQ(lines[1], rule);
    EXPECT_EQ(lines[2], "SystemCPU:     " + ProcessorName());
    const char* const prefixes[] = {
        "SystemOS:      ", "SystemGPU:     ", "SystemSPU:     ", "SystemMemory:  ", "SystemRender:  OpenGL ",
        "ShaderModel:   ", "MouseButtons:  ", "MouseWheel:    ", "Monitors:      ", "Monitor Resolution: "};
    for (size_t i = 0; i < 10; ++i)
    {
        EXPECT_EQ(lines[3 + i].compare(0, std::string(prefixes[i]).size(), prefixes[i]), 0) << lines[3 + i];
    }
    EXPECT_NE(lines[6].find(" MB"), std::string::npos) << lines[6];
    EXPECT_EQ(lines[12], "Monitor Resolution: 1280 x 1024");
    EXPECT_EQ(lines[13], rule);
    EXPECT_EQ(lines[14], "CoreRender: Initilaized 640 x 480");
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
}

// A driver that the renderer cannot start on (OpenGL 1.3: it needs the 1.4 functions) ends the engine with
// the renderer's failure in the log and in the Error box, not with a core pack called damaged.
TEST_F(CoreRun, ARendererThatCannotStartEndsWithItsFailureInTheErrorBox)
{
    EngineProcess engine("old_driver");
    RunCommand("cp -r '" + std::string(VELMOTH_DEMO_FOLDER) + "/DataPC' '" + engine.Folder() + "/'");
    WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
    WriteFile(engine.Folder() + "/Own.eb5", PLAIN_SCENE);
    // Mesa reads it when the engine makes its context; the engine inherits it.
    setenv("MESA_GL_VERSION_OVERRIDE", "1.3", 1);
    engine.Start({"Own.eb5"});
    unsetenv("MESA_GL_VERSION_OVERRIDE");
    EXPECT_EQ(engine.WaitForExit(30000), 1) << engine.Errors();
    const std::string log = ReadFile(engine.Folder() + "/Engine.log");
    std::string fault;
    for (const std::string& line : Lines(log))
    {
        fault = line.compare(0, 21, "CoreRender: Failed to") == 0 ? line : fault;
    }
    EXPECT_EQ(fault.rfind("CoreRender: Failed to init renderer: the driver's OpenGL '1.3", 0), 0u) << log;
    EXPECT_NE(fault.find("lacks functions of OpenGL 1.4"), std::string::npos) << fault;
    EXPECT_NE(engine.Errors().find("Error: " + fault + "\n"), std::string::npos) << engine.Errors();
    EXPECT_EQ(log.find("PackResources"), std::string::npos) << log;
    EXPECT_EQ(engine.Errors().find("world running"), std::string::npos) << "the game does not start";
}

TEST_F(CoreRun, TheLoadScreenShowsTheLoadingPictureAndLaterFramesTheNoCameraPipeline)
{
    EngineProcess engine("pictures");
    setenv("VELMOTH_LOAD_SCREEN_SHOT", "LoadScreen.tga", 1);
    StartOnDemo(engine, PLAIN_SCENE);
    unsetenv("VELMOTH_LOAD_SCREEN_SHOT");

    // The loading picture is 4:3 like the window, so it fills it: a night sky with a bright moon in the upper
    // right and a row of lights at the bottom.
    TgaPixels load;
    ASSERT_TRUE(ReadTga(engine.Folder() + "/Screenshots/LoadScreen.tga", &load));
    EXPECT_EQ(load.width, 640);
    EXPECT_EQ(load.height, 480);
    EXPECT_GT(load.Brightest(0.70f, 0.25f, 0.74f, 0.31f), 200);
    EXPECT_LT(load.Brightest(0.70f, 0.69f, 0.74f, 0.75f), 200);
    EXPECT_GT(load.Mean(0.0f, 0.0f, 1.0f, 1.0f), 10.0f);

    // The no-camera pipeline clears to black and draws only overlays: none are on.
    TgaPixels frame = Screenshot(engine);
    EXPECT_EQ(frame.width, 640);
    EXPECT_EQ(frame.Brightest(0.0f, 0.0f, 1.0f, 1.0f), 0);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
}

TEST_F(CoreRun, CtrlF1F2AndF5ShowTheHelpTheFrameRateAndNoCameraInTheCoreFont)
{
    EngineProcess engine("overlays");
    StartOnDemo(engine, PLAIN_SCENE);
    // Help: rows 2 to 15 at the left; frame rate: row 2 at the right.
    engine.DeveloperKey("F1");
    TgaPixels help = Screenshot(engine);
    EXPECT_GT(help.Brightest(0.01f, 0.05f, 0.30f, 0.41f), 128);
    EXPECT_EQ(help.Brightest(0.89f, 0.04f, 1.0f, 0.09f), 0);
    EXPECT_EQ(help.Brightest(0.0f, 0.5f, 1.0f, 1.0f), 0);

    engine.DeveloperKey("F1");
    engine.DeveloperKey("F2");
    TgaPixels rate = Screenshot(engine);
    EXPECT_GT(rate.Brightest(0.89f, 0.04f, 1.0f, 0.09f), 128);
    EXPECT_EQ(rate.Brightest(0.0f, 0.1f, 0.8f, 1.0f), 0);

    // Debug lines on while no game camera is active: "No Camera" at the left, from half the height down.
    engine.DeveloperKey("F2");
    engine.DeveloperKey("F5");
    TgaPixels no_camera = Screenshot(engine);
    EXPECT_GT(no_camera.Brightest(0.01f, 0.5f, 0.5f, 0.7f), 128);
    EXPECT_EQ(no_camera.Brightest(0.0f, 0.0f, 1.0f, 0.45f), 0);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
}

TEST_F(CoreRun, CoreLogIsWrittenOnceTheCoreLogLevelReachesZero)
{
    EngineProcess engine("corelog");
    StartOnDemo(engine, PLAIN_SCENE);
    const std::string core_log = engine.Folder() + "/CoreLog.html";
    // Frames have run at the start-up level -1 by the time Ctrl is seen held.
    const size_t held = engine.HoldCtrl(engine.Now());
    ASSERT_NE(held, std::string::npos) << engine.Errors();
    EXPECT_FALSE(FileExists(core_log)) << "the start-up level -1 writes no core log";
    engine.ReleaseCtrl(engine.TapWithCtrl("1", held));
    ASSERT_TRUE(engine.WaitForFiles([&] { return FileExists(core_log); }));
    EXPECT_NE(ReadFile(core_log).find("<title>Core Log</title>"), std::string::npos);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
}

} // namespace
} // namespace engine_test
