// The real launcher program under the X server, driven with the pointer as a player would. Each test runs the
// program in a folder of its own, holding a copy of the demo's artwork, a Setup.config whose play command is
// a small script that records how it was started, and a stand-in for the desktop's browser opener.

#include "platform/temp_folder.h"
#include "player_driver.h"
#include "support/folder_watch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <sys/stat.h>

namespace
{

const char kArtwork[] = VELMOTH_SOURCE_DIR "/demo/Setup/English";
const int kStartMs = 20000; // sanitizer builds start slowly

const std::string kResetFile = "\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n"
                               "\t<Graphics ResolutionX=\"-1\" ResolutionY=\"-1\" ShaderLevel=\"2\" "
                               "AntialiasingLevel=\"4\" Fullscreen=\"true\" VSync=\"false\"/>\n"
                               "</EngineConfig>\n";

const char kRecorder[] =
    "#!/bin/sh\nprintf '%s|' \"$(pwd)\" >> \"$0.log\"\nfor word in \"$@\"; do printf '[%s]' "
    "\"$word\" >> \"$0.log\"; done\necho >> \"$0.log\"\n";

// The menu's known layout: the main picture on the left; on the right the top picture, the four buttons and
// the bottom picture, each as large as its image.
struct MenuLayout
{
    Geometry main, top, buttons[4], bottom;

    MenuLayout()
    {
        main = PngSize(std::string(kArtwork) + "/StartupMain.png");
        top = PngSize(std::string(kArtwork) + "/StartupRightTop.png");
        const char* names[] = {"Play", "Setup", "Website", "Close"};
        int y = top.height;
        for (int i = 0; i < 4; ++i)
        {
            buttons[i] = PngSize(std::string(kArtwork) + "/Startup" + names[i] + "Off.png");
            buttons[i].x = main.width;
            buttons[i].y = y;
            y += buttons[i].height;
        }
        bottom = PngSize(std::string(kArtwork) + "/StartupRightBottom.png");
        bottom.x = main.width;
        bottom.y = y;
        top.x = main.width;
    }
    int Width() const { return main.width + top.width; }
    int Height() const { return std::max(main.height, bottom.y + bottom.height); }
};

enum OptionsButton
{
    OK,
    RESET,
    CANCEL
};

enum MenuButton
{
    PLAY,
    SETUP,
    WEBSITE,
    CLOSE
};

class LauncherPlayer : public testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_GT(layout_.main.width, 0) << "demo artwork missing in " << kArtwork;
        std::filesystem::create_directories(folder_ / "Setup/English");
        std::filesystem::copy(kArtwork, folder_ / "Setup/English");
        WriteScript("play.sh");
        WriteScript("bin/xdg-open");
        WriteSetupConfig("<Setup name=\"Demo Setup\"/><PlayCommand name=\"./play.sh first &quot;second "
                         "word&quot;\"/><Website name=\"https://orrelby.example/demo\"/>");
    }

    void WriteScript(const std::string& name)
    {
        folder_.Write(name, kRecorder);
        chmod((folder_ / name).c_str(), 0755);
    }
    void WriteSetupConfig(const std::string& version)
    {
        folder_.Write("Setup/Setup.config",
                      "\xEF\xBB\xBF<Setup><Language name=\"English\"/><LanguageVersions>"
                      "<Version name=\"English\">" +
                          version + "</Version></LanguageVersions></Setup>");
    }
    std::string Log(const std::string& script) const { return TempFolder::Read(folder_ / (script + ".log")); }
    // The log once the script has written this many whole lines to it: scripts run on after the launcher
    // started them, even after it has gone.
    std::string WaitForLog(const std::string& script, size_t lines) const
    {
        const std::string path = folder_ / (script + ".log");
        std::string log;
        FolderWatch(path.substr(0, path.rfind('/')))
            .waitUntil(
                [&]
                {
                    log = TempFolder::Read(path);
                    return static_cast<size_t>(std::count(log.begin(), log.end(), '\n')) >= lines;
                },
                kStartMs);
        return log;
    }

    std::unique_ptr<LauncherProcess> Start(const std::vector<std::string>& arguments,
                                           const std::string& program = FENNROW_PROGRAM)
    {
        auto process = std::make_unique<LauncherProcess>(program, folder_.Path(), arguments, folder_ / "bin");
        EXPECT_TRUE(process->Started());
        return process;
    }

    // The menu's window, checked for its size and place; its geometry goes to menu.
    std::string ShowMenu(LauncherProcess& process, Geometry& menu)
    {
        const std::string window = process.WaitForWindows(1, kStartMs);
        EXPECT_FALSE(window.empty()) << "no menu shown";
        if (window.empty())
        {
            return window;
        }
        FocusWindow(window);
        menu = WindowGeometry(window);
        return window;
    }

    void Click(const LauncherProcess& launcher, const Geometry& window, MenuButton button) const
    {
        const Geometry& b = layout_.buttons[button];
        launcher.ClickAt(window.x + b.x + b.width / 2, window.y + b.y + b.height / 2);
    }

    // The options dialog's buttons share its bottom row in equal parts: OK, Reset, Cancel.
    static void ClickOptions(const LauncherProcess& launcher, const Geometry& dialog, OptionsButton column)
    {
        launcher.ClickAt(dialog.x + dialog.width * (2 * column + 1) / 6, dialog.y + dialog.height - 16);
    }

    // Runs "fennrow /s", checks the dialog's title, clicks its buttons in order and waits for the launcher to
    // end.
    void RunOptions(const std::string& title, const std::vector<OptionsButton>& buttons)
    {
        auto launcher = Start({"/s"});
        const std::string dialog = launcher->WaitForWindows(1, kStartMs);
        ASSERT_FALSE(dialog.empty()) << "no options dialog";
        EXPECT_EQ(WindowName(dialog), title);
        FocusWindow(dialog);
        const Geometry geometry = WindowGeometry(dialog);
        for (OptionsButton button : buttons)
        {
            ClickOptions(*launcher, geometry, button);
        }
        EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
    }

    TempFolder folder_;
    MenuLayout layout_;
};

TEST_F(LauncherPlayer, MenuIsTheArtworkCentredAndPlayStartsTheCommandOnce)
{
    auto launcher = Start({});
    Geometry menu;
    const std::string window = ShowMenu(*launcher, menu);
    ASSERT_FALSE(window.empty());
    EXPECT_EQ(WindowName(window), "Demo Setup");
    EXPECT_EQ(menu.width, layout_.Width());
    EXPECT_EQ(menu.height, layout_.Height());
    const Geometry screen = ScreenGeometry();
    EXPECT_EQ(menu.x, (screen.width - menu.width) / 2);
    EXPECT_EQ(menu.y, (screen.height - menu.height) / 2);

    Click(*launcher, menu, PLAY);
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
    EXPECT_EQ(WaitForLog("play.sh", 1), folder_.Path() + "|[first][second word]\n");
}

TEST_F(LauncherPlayer, DraggingAPictureMovesTheMenuByThePointersPath)
{
    auto launcher = Start({});
    Geometry menu;
    const std::string window = ShowMenu(*launcher, menu);
    ASSERT_FALSE(window.empty());

    // Over the main picture without a button: nothing moves, but the next drag starts from here. The glide
    // slows to single pixels as it arrives, as a hand does (see the slack below).
    const int glideToMain[][2] = {{60, 60}, {65, 62}, {70, 64}, {75, 66},
                                  {77, 67}, {78, 67}, {79, 68}, {80, 68}};
    for (const auto& point : glideToMain)
    {
        launcher->MovePointer(menu.x + point[0], menu.y + point[1]);
    }
    EXPECT_EQ(WindowGeometry(window).x, menu.x);
    launcher->PressLeft();
    launcher->MovePointer(menu.x + 95, menu.y + 78);
    launcher->MovePointer(menu.x + 120, menu.y + 93);
    // The window follows once the toolkit has moved it; the button stays down until then. The launcher reads
    // the live pointer at each motion it handles, and the toolkit hands motions over at its own pace, so the
    // last steps of the glide that it handles only after the press count into the drag (two of them on a busy
    // machine): the place is exact up to the glide's last few steps.
    const int glideStep = 5;
    Geometry moved = launcher->WaitForPlace(window, menu.x + 40, menu.y + 25, kStartMs, glideStep);
    launcher->ReleaseLeft();
    EXPECT_NEAR(moved.x, menu.x + 40, glideStep);
    EXPECT_NEAR(moved.y, menu.y + 25, glideStep);
    EXPECT_EQ(moved.width, menu.width);

    // The picture above the buttons drags too, back and up. The pointer glides onto it as a hand moves it, so
    // the picture sees it arrive before the button goes down.
    const int topX = moved.x + layout_.top.x + layout_.top.width / 2;
    const int topY = moved.y + layout_.top.height / 2;
    const int glideToTop[][2] = {{-12, -4}, {-9, -3}, {-6, -2}, {-4, -1}, {-3, -1}, {-2, 0}, {-1, 0}, {0, 0}};
    for (const auto& point : glideToTop)
    {
        launcher->MovePointer(topX + point[0], topY + point[1]);
    }
    launcher->PressLeft();
    launcher->MovePointer(topX - 30, topY - 10);
    launcher->MovePointer(topX - 70, topY - 45);
    const Geometry back = launcher->WaitForPlace(window, moved.x - 70, moved.y - 45, kStartMs, glideStep);
    launcher->ReleaseLeft();
    EXPECT_NEAR(back.x, moved.x - 70, glideStep);
    EXPECT_NEAR(back.y, moved.y - 45, glideStep);
    // Nothing moves it after the release.
    EXPECT_EQ(WindowGeometry(window).x, back.x);

    Click(*launcher, back, CLOSE);
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
    EXPECT_EQ(Log("play.sh"), "");
}

TEST_F(LauncherPlayer, WebsiteOpensTheBrowserAndTheMenuStaysEvenWithoutOne)
{
    auto launcher = Start({});
    Geometry menu;
    const std::string window = ShowMenu(*launcher, menu);
    ASSERT_FALSE(window.empty());

    // Pressing on a button and moving within it does not drag the window; the release clicks it.
    const Geometry& website = layout_.buttons[WEBSITE];
    const int x = menu.x + website.x + website.width / 2;
    const int y = menu.y + website.y + website.height / 2;
    launcher->MovePointer(x, y);
    launcher->PressLeft();
    launcher->MovePointer(x + 8, y + 3);
    launcher->MovePointer(x + 16, y + 5);
    launcher->ReleaseLeft();
    EXPECT_EQ(WaitForLog("bin/xdg-open", 1), folder_.Path() + "|[https://orrelby.example/demo]\n");
    EXPECT_EQ(WindowGeometry(window).x, menu.x);
    EXPECT_EQ(launcher->VisibleWindows().size(), 1u);

    // An opener that runs but fails (no browser behind it) is not reported: no message box, the menu stays.
    // (It records its start before it fails, so the wait knows when the launcher has met the failure.)
    folder_.Write("bin/xdg-open", std::string(kRecorder) + "exit 3\n");
    Click(*launcher, menu, WEBSITE);
    WaitForLog("bin/xdg-open", 2);
    EXPECT_EQ(launcher->WaitForWindows(1, kStartMs), window);
    EXPECT_EQ(launcher->VisibleWindows().size(), 1u);

    // An opener that cannot be run at all is told in a message box over the menu, which stays.
    chmod((folder_ / "bin/xdg-open").c_str(), 0644);
    Click(*launcher, menu, WEBSITE);
    const std::string box = launcher->WaitForWindows(2, kStartMs);
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_NE(box, window);
    EXPECT_EQ(WindowName(box), "Demo Setup");
    FocusWindow(box);
    RunCommand("xdotool key --window " + box + " Return");
    EXPECT_EQ(launcher->WaitForWindows(1, kStartMs), window);

    Click(*launcher, menu, CLOSE);
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
}

// A play command that cannot be run is told in a message box, with "/r" too, where no menu shows; the
// launcher ends once the player has read it.
TEST_F(LauncherPlayer, APlayCommandThatCannotBeRunIsShownInAMessageBox)
{
    WriteSetupConfig("<Setup name=\"Demo Setup\"/><PlayCommand name=\"./missing.sh first\"/>");
    auto launcher = Start({"/r"});
    const std::string box = launcher->WaitForWindows(1, kStartMs);
    ASSERT_FALSE(box.empty()) << "no message box";
    EXPECT_EQ(WindowName(box), "Demo Setup");
    FocusWindow(box);
    RunCommand("xdotool key --window " + box + " Return");
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
}

TEST_F(LauncherPlayer, SetupOpensTheOptionsOverTheMenuWhichStaysUsable)
{
    auto launcher = Start({});
    Geometry menu;
    ASSERT_FALSE(ShowMenu(*launcher, menu).empty());

    Click(*launcher, menu, SETUP);
    const std::string dialog = launcher->WaitForWindows(2, kStartMs);
    ASSERT_FALSE(dialog.empty()) << "no options dialog";
    EXPECT_EQ(WindowName(dialog), "Demo Setup");
    FocusWindow(dialog);
    ClickOptions(*launcher, WindowGeometry(dialog), CANCEL);
    EXPECT_FALSE(launcher->WaitForWindows(1, kStartMs).empty());
    EXPECT_FALSE(std::filesystem::exists(folder_ / "Engine.config"));

    Click(*launcher, menu, PLAY);
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
    EXPECT_EQ(WaitForLog("play.sh", 1), folder_.Path() + "|[first][second word]\n");
}

TEST_F(LauncherPlayer, PlayAtOnceShowsNoWindow)
{
    auto launcher = Start({"/run"});
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 255);
    EXPECT_EQ(WaitForLog("play.sh", 1), folder_.Path() + "|[first][second word]\n");
}

TEST_F(LauncherPlayer, OtherArgumentsShowTheMenu)
{
    for (const char* argument : {"/R", "/x"})
    {
        auto launcher = Start({argument});
        Geometry menu;
        ASSERT_FALSE(ShowMenu(*launcher, menu).empty()) << argument;
        EXPECT_EQ(menu.width, layout_.Width()) << argument;
        Click(*launcher, menu, CLOSE);
        EXPECT_EQ(launcher->WaitForExit(kStartMs), 255) << argument;
    }
    EXPECT_EQ(Log("play.sh"), "");
}

TEST_F(LauncherPlayer, OptionsAtOnceResetThenOkWritesTheRecommendedFile)
{
    folder_.Write("Engine.config", "\xEF\xBB\xBF<EngineConfig version=\"1.0\"><Graphics ResolutionX=\"800\" "
                                   "ResolutionY=\"600\" ShaderLevel=\"0\" VSync=\"true\"/></EngineConfig>");
    RunOptions("Demo Setup", {RESET, OK});
    EXPECT_EQ(TempFolder::Read(folder_ / "Engine.config"), kResetFile);
}

// OK without a change writes back what the dialog read; Reset then Cancel writes nothing.
TEST_F(LauncherPlayer, OptionsReadTheFileBackAndCancelWritesNothing)
{
    const std::string stored = "\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n"
                               "\t<Graphics ResolutionX=\"2560\" ResolutionY=\"1600\" ShaderLevel=\"0\" "
                               "AntialiasingLevel=\"8\" Fullscreen=\"false\" VSync=\"true\"/>\n"
                               "</EngineConfig>\n";
    folder_.Write("Engine.config", stored);
    RunOptions("Demo Setup", {OK});
    EXPECT_EQ(TempFolder::Read(folder_ / "Engine.config"), stored) << "OK";
    RunOptions("Demo Setup", {RESET, CANCEL});
    EXPECT_EQ(TempFolder::Read(folder_ / "Engine.config"), stored) << "Reset, Cancel";
}

// The game's Setup.config cut inside a button's image entry names an image that is not there: that button
// shows its name where its artwork would be, and Close still closes the borderless menu, Play still plays.
TEST_F(LauncherPlayer, ButtonWhoseImageCannotBeReadStillWorks)
{
    WriteScript("Run.exe");
    const std::string config = TempFolder::Read(VELMOTH_SOURCE_DIR "/demo/Setup/Setup.config");
    for (MenuButton button : {CLOSE, PLAY})
    {
        const std::string entry = button == CLOSE ? "<StartupCloseOff file=\"" : "<StartupPlayOff file=\"";
        const size_t entryAt = config.find(entry);
        ASSERT_NE(entryAt, std::string::npos) << entry;
        folder_.Write("Setup/Setup.config", config.substr(0, entryAt + entry.size() + 20));
        auto launcher = Start({});
        Geometry menu;
        ASSERT_FALSE(ShowMenu(*launcher, menu).empty());
        EXPECT_EQ(menu.width, layout_.Width());
        EXPECT_EQ(menu.height, layout_.Height());
        Click(*launcher, menu, button);
        EXPECT_EQ(launcher->WaitForExit(kStartMs), 255) << entry;
    }
    EXPECT_EQ(WaitForLog("Run.exe", 1), folder_.Path() + "|\n");
}

// Without a usable Setup.config every built-in text stays: the title "Setup", the play command "Run.exe".
TEST_F(LauncherPlayer, MissingOrBrokenSetupConfigKeepsTheBuiltInTexts)
{
    WriteScript("Run.exe");
    for (const char* config :
         {"", "\xEF\xBB\xBF<Setup><Language name=\"English\"/><LanguageVersions><Version "
              "name=\"English\"><Setup name=\"Broken\"/></Version></LanguageVersions></Oops>"})
    {
        std::filesystem::remove(folder_ / "Setup/Setup.config");
        std::filesystem::remove(folder_ / "Engine.config");
        if (*config != '\0')
        {
            folder_.Write("Setup/Setup.config", config);
        }
        RunOptions("Setup", {RESET, OK});
        EXPECT_EQ(TempFolder::Read(folder_ / "Engine.config"), kResetFile);

        auto play = Start({"/r"});
        EXPECT_EQ(play->WaitForExit(kStartMs), 255);
    }
    EXPECT_EQ(WaitForLog("Run.exe", 2), folder_.Path() + "|\n" + folder_.Path() + "|\n");
    EXPECT_EQ(Log("play.sh"), "");
}

// The game definition is looked up by the launcher's own file name: a copy under another name is refused.
TEST_F(LauncherPlayer, LauncherUnderAnotherNameEndsAtOnceWithStatusZero)
{
    const std::string copy = folder_ / "other-launcher";
    std::filesystem::copy_file(FENNROW_PROGRAM, copy);
    chmod(copy.c_str(), 0755);
    auto launcher = Start({}, copy);
    EXPECT_EQ(launcher->WaitForExit(kStartMs), 0);
    EXPECT_EQ(Log("play.sh"), "");
}

} // namespace
