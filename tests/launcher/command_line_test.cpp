/*
 * Checks the way from the launcher's arguments to a started program. The first argument picks the
 * mode; a play command is split into words, its first word is resolved to a file, and a failed
 * start must return a message for the player. Opening the website is held to the same rule. Tests
 * that touch files run in a working folder of their own.
 */
#include "launcher/launcher_mode.h"
#include "launcher/play_command.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Setup;

TEST(LauncherMode, OnlyTheFirstTwoCharactersOfTheFirstArgumentCount)
{
    // "/run-at-once" counts as "/r" and "/setup" as "/s". Letter case matters, and a later "/r"
    // changes nothing, whether the first argument is "/setup" or "x".
    const struct
    {
        std::vector<const char*> arguments;
        int32_t mode;
    } cases[] = {
        {{"fennrow"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "/r"}, LAUNCHER_PLAY},
        {{"fennrow", "/run-at-once"}, LAUNCHER_PLAY},
        {{"fennrow", "/s"}, LAUNCHER_OPTIONS},
        {{"fennrow", "/setup", "/r"}, LAUNCHER_OPTIONS},
        {{"fennrow", "/R"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "/S"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "/x"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "-r"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "r"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "/"}, LAUNCHER_SHOW_MENU},
        {{"fennrow", ""}, LAUNCHER_SHOW_MENU},
        {{"fennrow", "x", "/r"}, LAUNCHER_SHOW_MENU},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(ParseLauncherMode(static_cast<int>(c.arguments.size()), c.arguments.data()), c.mode)
            << (c.arguments.size() > 1 ? c.arguments[1] : "(none)");
    }
}

TEST(PlayCommand, SplitsIntoWordsWithoutAShell)
{
    // Quotes group text without ending a word, so a"b c"d is the one word "ab cd", and "" is an
    // empty word. Backslashes are special only in front of a quote: \" is a plain quote, while \\"
    // is one backslash and a quote that groups. Shell signs such as $( and | stay ordinary text.
    const struct
    {
        std::string command;
        std::vector<std::string> words;
    } cases[] = {
        {"Run.exe", {"Run.exe"}},
        {"  bin\\velmoth\tDemo.eb5  ", {"bin\\velmoth", "Demo.eb5"}},
        {"\"Program Files\\Game\\run.exe\" -c:my.config", {"Program Files\\Game\\run.exe", "-c:my.config"}},
        {"run a\"b c\"d", {"run", "ab cd"}},
        {"run \"\" end", {"run", "", "end"}},
        {"run \\\"quoted\\\"", {"run", "\"quoted\""}},
        {"run c:\\path\\\\\" x\"", {"run", "c:\\path\\ x"}},
        {"run $(rm -rf ~) ; `id` | x > y", {"run", "$(rm", "-rf", "~)", ";", "`id`", "|", "x", ">", "y"}},
        {"", {}},
        {"   ", {}},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(SplitCommandWords(c.command), c.words) << c.command;
    }
}

TEST(PlayCommand, ProgramWordNamesAFileOfTheCurrentFolderOrOfThePath)
{
    WorkingFolder folder;
    folder.Write("Run.exe", "");
    folder.Write("Bin/Velmoth", "");
    // The "./" matters when the program is started by name: a word without a slash would be
    // searched for on the path instead of in this folder.
    EXPECT_EQ(ResolveProgramWord("Run.exe"), "./Run.exe");
    EXPECT_EQ(ResolveProgramWord("run.EXE"), "./Run.exe");
    EXPECT_EQ(ResolveProgramWord("bin\\velmoth"), "Bin/Velmoth");
    EXPECT_EQ(ResolveProgramWord("./bin/VELMOTH"), "./Bin/Velmoth");
    // No file of this name is in the folder, so the word stays as it is for the path search.
    EXPECT_EQ(ResolveProgramWord("sh"), "sh");
}

// What the player is told when nothing can be started: the command's own first word and the system's cause.
TEST(PlayCommand, ACommandThatCannotBeStartedSaysWhichAndWhy)
{
    WorkingFolder folder;
    // The file exists but may not be executed, which gives a different cause from the missing
    // bin\velmoth.
    folder.Write("Run.exe", "not a program");
    struct Case
    {
        const char* command;
        const char* told;
    };
    const Case cases[] = {
        {"", "The game cannot be started: the play command is empty."},
        {"bin\\velmoth Demo.eb5",
         "The game cannot be started: bin\\velmoth cannot be run (No such file or directory)."},
        {"Run.exe", "The game cannot be started: Run.exe cannot be run (Permission denied)."},
    };
    for (const Case& c : cases)
    {
        wxString failure;
        EXPECT_FALSE(StartPlayCommand(c.command, &failure)) << c.command;
        EXPECT_EQ(failure.utf8_string(), c.told);
    }
}

// An opener on the path that cannot run is told, not handed to the toolkit, which would start it as well and
// never learn that it failed.
TEST(Website, AnOpenerThatCannotRunIsTold)
{
    WorkingFolder folder;
    folder.Write("bin/xdg-open", "#!/bin/sh\n");
    // The value is copied because setenv may make the pointer from getenv invalid.
    const std::string path = getenv("PATH") != nullptr ? getenv("PATH") : "";
    // The folder goes in front, so that its xdg-open is found before one installed on the machine.
    setenv("PATH", (folder.Path() + "/bin:" + path).c_str(), 1);
    wxString failure;
    EXPECT_FALSE(OpenWebsite("https://orrelby.example/demo", &failure));
    // The path is restored before the check, so later tests see the old one whatever the outcome.
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(failure.utf8_string(), "The website https://orrelby.example/demo cannot be opened: xdg-open "
                                     "cannot be run (Permission denied).");
}
