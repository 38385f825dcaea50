// Start-up, exit codes, window, screenshots, log levels and logs of the real engine program.

#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <string>

namespace engine_test
{
namespace
{

std::string Settings(const char* width, const char* height)
{
    return std::string("\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n\t<Graphics ResolutionX=\"") + width +
           "\" ResolutionY=\"" + height +
           "\" ShaderLevel=\"2\" AntialiasingLevel=\"0\" Fullscreen=\"false\" "
           "VSync=\"true\"/>\n</EngineConfig>\n";
}

const char* const BUILD = "<Root>\n\t<Entity name=\"Scene\"/>\n</Root>\n";

// Starts the engine on a small build with the given settings, windowed.
void StartOnBuild(EngineProcess& engine, const std::string& settings)
{
    WriteFile(engine.Folder() + "/Engine.config", settings);
    WriteFile(engine.Folder() + "/Test.eb5", BUILD);
    engine.Start({"Test.eb5"});
}

class EngineRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!IsDisplayAvailable())
        {
            GTEST_SKIP() << "needs an X display";
        }
    }
};

TEST_F(EngineRun, WindowHasTheTitleAndTheSizeOfTheSettings)
{
    struct Case
    {
        const char* width;
        const char* height;
        const char* geometry;
    };
    // "-1" asks for the desktop: the X server's screen (1280 x 1024 under the test server).
    std::string desktop = Xdo("getdisplaygeometry");
    for (char& c : desktop)
    {
        c = c == ' ' ? 'x' : c;
    }
    for (const Case& c : {Case{"800", "600", "800x600"}, Case{"-1", "-1", desktop.c_str()},
                          Case{"0", "600", desktop.c_str()}})
    {
        EngineProcess engine(std::string("window_") + c.width);
        StartOnBuild(engine, Settings(c.width, c.height));
        std::string window = engine.FocusWindow();
        ASSERT_FALSE(window.empty()) << engine.Errors();
        EXPECT_EQ(Xdo("getwindowname " + window), "Fennrow");
        // The icon compiled into the program: 32 x 32 pixels.
        int icon_width = 0;
        int icon_height = 0;
        EXPECT_TRUE(GetWindowIconSize(window, &icon_width, &icon_height));
        EXPECT_EQ(icon_width, 32);
        EXPECT_EQ(icon_height, 32);
        std::string geometry = Xdo("getwindowgeometry " + window);
        EXPECT_NE(geometry.find(std::string("Geometry: ") + c.geometry), std::string::npos) << geometry;
        ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
        EXPECT_EQ(engine.ExitWithCtrlF12(), 0) << engine.Errors();
    }
}

TEST_F(EngineRun, ABuildThatCannotBeLoadedEndsWithInvalidBuildFile)
{
    struct Case
    {
        const char* name;
        std::string content;
    };
    for (const Case& c : {Case{"Broken.eb5", std::string("\x01\x02 no build here", 16)},
                          Case{"Empty.eb5", ""}, Case{"Binary.ebr", "records"}})
    {
        EngineProcess engine(std::string("invalid_") + c.name);
        WriteFile(engine.Folder() + "/Engine.config", Settings("640", "480"));
        WriteFile(engine.Folder() + "/" + c.name, c.content);
        engine.Start({c.name});
        EXPECT_EQ(engine.WaitForExit(15000), 1) << c.name;
        EXPECT_NE(engine.Errors().find("Error: Invalid Build File"), std::string::npos) << engine.Errors();
    }
}

TEST_F(EngineRun, NoBuildAndACancelledDialogEndWithExitCode1)
{
    for (const char* argument : {"", "Missing.eb5"})
    {
        EngineProcess engine(std::string("nobuild_") + argument);
        engine.Start(argument[0] ? std::vector<std::string>{argument} : std::vector<std::string>{});
        EXPECT_EQ(engine.WaitForExit(10000), 1);
        std::string errors = engine.Errors();
        EXPECT_NE(errors.find("Open Build: "), std::string::npos) << errors;
        // The dialog comes before the window: none was opened.
        EXPECT_EQ(errors.find("world running"), std::string::npos);
    }
}

TEST_F(EngineRun, CtrlF7WritesAScreenshotOfTheWindowSize)
{
    EngineProcess engine("screenshot");
    RunCommand("mkdir -p '" + engine.Folder() + "/Screenshots'");
    StartOnBuild(engine, Settings("640", "360"));
    ASSERT_FALSE(engine.FocusWindow().empty());
    ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
    ASSERT_NE(engine.DeveloperKey("F7"), std::string::npos) << engine.Errors();
    std::string shots = RunCommand("ls '" + engine.Folder() + "/Screenshots'");
    ASSERT_EQ(shots.find('\n'), std::string::npos) << "one screenshot: " << shots;
    ASSERT_EQ(shots.compare(0, 5, "Test_"), 0) << shots;
    ASSERT_EQ(shots.size(), std::string("Test_MMDD_hhmmss.tga").size()) << shots;
    std::string identified = RunCommand("identify '" + engine.Folder() + "/Screenshots/" + shots + "'");
    EXPECT_NE(identified.find("TGA 640x360"), std::string::npos) << identified;
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
}

TEST_F(EngineRun, CtrlDigitsMoveTheThreeLogLevels)
{
    EngineProcess engine("levels");
    StartOnBuild(engine, Settings("640", "480"));
    ASSERT_FALSE(engine.FocusWindow().empty());
    ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
    struct Case
    {
        const char* key;
        int channel; // 0 core, 1 engine, 2 script
        int direction;
    };
    const Case cases[] = {{"1", 0, 1}, {"2", 0, -1}, {"3", 1, 1}, {"4", 1, -1}, {"5", 2, 1}, {"6", 2, -1}};
    int levels[3] = {-1, -1, 1};
    size_t offset = engine.Errors().size();
    size_t frame = engine.HoldCtrl(offset);
    for (const Case& c : cases)
    {
        // The frame after the release: the level moves while the key is down and in the frame of its
        // release, no later.
        frame = engine.TapWithCtrl(c.key, frame);
        ASSERT_NE(frame, std::string::npos) << c.key;
        // The last level line after this key: only its own channel has moved, in its own direction.
        std::string errors = engine.Errors().substr(0, frame);
        size_t last = errors.rfind("trace: log levels ");
        ASSERT_NE(last, std::string::npos);
        ASSERT_GT(last, offset) << c.key;
        offset = last;
        int now[3];
        ASSERT_EQ(std::sscanf(errors.c_str() + last, "trace: log levels core %d engine %d script %d", &now[0],
                              &now[1], &now[2]),
                  3);
        for (int channel = 0; channel < 3; ++channel)
        {
            if (channel == c.channel)
            {
                EXPECT_EQ((now[channel] - levels[channel]) * c.direction > 0, true) << c.key;
            }
            else
            {
                EXPECT_EQ(now[channel], levels[channel]) << c.key;
            }
            levels[channel] = now[channel];
        }
    }
    engine.ReleaseCtrl(frame);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
}

TEST_F(EngineRun, EngineLogHoldsWhatItsLevelLetsThroughAndScriptLogHoldsOnlyTheScriptsMessages)
{
    EngineProcess engine("logs");
    StartOnBuild(engine, Settings("640", "480"));
    ASSERT_FALSE(engine.FocusWindow().empty());
    ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
    std::string log = ReadFile(engine.Folder() + "/Engine.log");
    // At the start-up level -1 only the banner lines are written, without time stamps.
    EXPECT_EQ(log.compare(0, 21, "TORV5 Engine 1.9.4.9\n"), 0) << log;
    EXPECT_EQ(log.find("Load Build"), std::string::npos) << log;
    EXPECT_EQ(log.find("Device Initialized"), std::string::npos) << log;
    // The new game's banner is the scripts' first message; a build without scripts writes nothing more.
    const std::string script_log = ReadFile(engine.Folder() + "/Script.log");
    EXPECT_EQ(script_log.compare(0, 54, "-----------------\nNew game started.\n-----------------\n"), 0)
        << script_log;

    // Ctrl+3 raises the engine level to 0 or more; the devices that Tab held on focus return re-creates then
    // log their lines.
    ASSERT_NE(engine.DeveloperKey("3"), std::string::npos);
    // Tab goes down while the other window has the focus: the paused world still takes its input (the
    // keyboard stays grabbed), so the frame that shows it tells that the device holds it down before the
    // focus comes back.
    OtherWindow other;
    const size_t before_loss = engine.Now();
    other.TakeFocus();
    const size_t paused = engine.WaitForTrace("world paused", before_loss);
    ASSERT_NE(paused, std::string::npos) << engine.Errors();
    const size_t tab_down = engine.KeyDown("Tab", paused);
    EXPECT_NE(tab_down, std::string::npos) << engine.Errors().substr(paused);
    Xdo("windowfocus --sync " + engine.FindWindow());
    EXPECT_NE(engine.WaitForTrace("focus return", paused), std::string::npos);
    // The devices made anew never saw Tab go down, so no frame shows its release.
    engine.KeyUpUnseen("Tab");
    const std::string recreated = "Keyborad Device Initialized\nMouse Device Initialized\n";
    EXPECT_TRUE(engine.WaitForFiles(
        [&]
        {
            log = ReadFile(engine.Folder() + "/Engine.log");
            return log.find(recreated) != std::string::npos;
        }))
        << log;
    // Pause and resume write nothing to the script log.
    EXPECT_EQ(ReadFile(engine.Folder() + "/Script.log"), script_log);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
}

// A file named on the command line that is not there is named, on standard error and in the log, before the
// engine asks for another build or goes on with the folder's settings.
TEST_F(EngineRun, AMissingNamedBuildOrSettingsFileIsNamedFirst)
{
    {
        EngineProcess engine("named_build");
        engine.Start({"Nope.eb5"});
        EXPECT_EQ(engine.WaitForExit(10000), 1);
        const std::string errors = engine.Errors();
        const size_t told = errors.find("Build file 'Nope.eb5' does not exist\n");
        ASSERT_NE(told, std::string::npos) << errors;
        // The picker still opens (here it answers at once: dialogs are off), after the line.
        EXPECT_NE(errors.find("Open Build: ", told), std::string::npos) << errors;
        EXPECT_NE(ReadFile(engine.Folder() + "/Engine.log").find("Build file 'Nope.eb5' does not exist\n"),
                  std::string::npos);
    }
    EngineProcess engine("named_settings_missing");
    WriteFile(engine.Folder() + "/Engine.config", Settings("640", "360"));
    WriteFile(engine.Folder() + "/Test.eb5", BUILD);
    engine.Start({"-c:", "NoSuch.config", "Test.eb5"});
    const std::string told =
        "Settings file 'NoSuch.config' does not exist: the settings of engine.config are used\n";
    const std::string window = engine.FocusWindow();
    ASSERT_FALSE(window.empty()) << engine.Errors();
    EXPECT_NE(engine.Errors().find(told), std::string::npos) << engine.Errors();
    EXPECT_NE(ReadFile(engine.Folder() + "/Engine.log").find(told), std::string::npos);
    // The folder's own settings are played.
    EXPECT_NE(Xdo("getwindowgeometry " + window).find("Geometry: 640x360"), std::string::npos);
    ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
}

// Logs that cannot be written (here names that are taken by folders: tests run as root, for whom a read-only
// folder is still writable) are told once each on standard error, and the game plays all the same.
TEST_F(EngineRun, LogsThatCannotBeWrittenAreToldOnceOnStandardError)
{
    EngineProcess engine("unwritable_logs");
    RunCommand("mkdir '" + engine.Folder() + "/Engine.log' '" + engine.Folder() + "/Script.log'");
    StartOnBuild(engine, Settings("640", "480"));
    ASSERT_FALSE(engine.FocusWindow().empty()) << engine.Errors();
    ASSERT_NE(engine.WaitForTrace("world running"), std::string::npos);
    // Ctrl+3 lets more engine lines through, each of which tries the file again.
    ASSERT_NE(engine.DeveloperKey("3"), std::string::npos);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
    const std::string errors = engine.Errors();
    for (const char* log : {"Engine.log", "Script.log"})
    {
        const std::string told =
            std::string(log) + " cannot be written (Is a directory): its messages are not kept\n";
        const size_t first = errors.find(told);
        EXPECT_NE(first, std::string::npos) << errors;
        EXPECT_EQ(errors.find(told, first + 1), std::string::npos) << "told once: " << errors;
    }
}

} // namespace
} // namespace engine_test
