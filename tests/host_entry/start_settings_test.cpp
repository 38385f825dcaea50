/*
 * Checks how the text of a settings file becomes graphics settings, how the command line settles
 * the build and the settings file, and how a build path and a time make a screenshot's name. The
 * file tests write into the fixture's temporary folder and read back through ReadGraphicsSettings,
 * while the number test hands its text straight to ParseGraphicsSettings. Most tests walk a table
 * of cases and print the case's text or path when a check fails.
 */
#include "engine/host/main/start_settings.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

class StartSettings : public ::testing::Test
{
  protected:
    // Returns the path of the written file, so that a call can stand directly as the argument of
    // the reader.
    std::string Write(const char* name, const std::string& text)
    {
        folder_.Write(name, text);
        return folder_ / name;
    }

    TempFolder folder_;
};

const char* const BOM = "\xEF\xBB\xBF";
// Each value differs from the default expected further down (-1, -1, 2, 4, true, true), so an
// element that was skipped cannot pass for one that was read.
const char* const GRAPHICS =
    "<Graphics ResolutionX=\"800\" ResolutionY=\"600\" ShaderLevel=\"1\" AntialiasingLevel=\"0\" "
    "Fullscreen=\"false\" VSync=\"false\"/>";

TEST_F(StartSettings, ReadsEveryFormOfTheSettingsFile)
{
    struct Case
    {
        const char* what;
        std::string text;
    };
    // The byte order mark and the declaration may each be there or not, and the root may have
    // another name: Graphics is found as its child all the same.
    const Case cases[] = {
        {"as the launcher writes it",
         std::string(BOM) + "<EngineConfig version=\"1.0\">\n\t" + GRAPHICS + "\n</EngineConfig>\n"},
        {"with a declaration",
         std::string("<?xml version=\"1.0\"?>\n<EngineConfig>") + GRAPHICS + "</EngineConfig>"},
        {"bom and declaration",
         std::string(BOM) + "<?xml version=\"1.0\"?><EngineConfig>" + GRAPHICS + "</EngineConfig>"},
        {"neither", std::string("<EngineConfig>") + GRAPHICS + "</EngineConfig>"},
        {"another root name", std::string("<Settings>") + GRAPHICS + "</Settings>"},
    };
    for (const Case& c : cases)
    {
        // The temporary path string lives until the end of this statement, so the pointer is valid
        // throughout the call.
        GraphicsSettings settings = ReadGraphicsSettings(Write("Engine.config", c.text).c_str());
        EXPECT_EQ(settings.width, 800) << c.what;
        EXPECT_EQ(settings.height, 600) << c.what;
        EXPECT_EQ(settings.shader_level, 1) << c.what;
        EXPECT_EQ(settings.antialiasing_level, 0) << c.what;
        EXPECT_FALSE(settings.fullscreen) << c.what;
        EXPECT_FALSE(settings.vsync) << c.what;
    }
}

TEST_F(StartSettings, DefaultsWithoutAFileOrAGraphicsElement)
{
    // The last file has Graphics as the root itself, which does not count: its width of 800 must
    // come out as -1.
    std::vector<std::string> files = {
        folder_ / "missing.config",
        Write("empty.config", ""),
        Write("other.config", "<EngineConfig><Sound Volume=\"1\"/></EngineConfig>"),
        Write("broken.config", "not xml at all"),
        Write("bare.config", "<Graphics ResolutionX=\"800\"/>"),
    };
    for (const std::string& file : files)
    {
        GraphicsSettings settings = ReadGraphicsSettings(file.c_str());
        EXPECT_EQ(settings.width, -1) << file;
        EXPECT_EQ(settings.height, -1) << file;
        EXPECT_EQ(settings.shader_level, 2) << file;
        EXPECT_EQ(settings.antialiasing_level, 4) << file;
        EXPECT_TRUE(settings.fullscreen) << file;
        EXPECT_TRUE(settings.vsync) << file;
    }
}

TEST_F(StartSettings, SwitchesAreTrueOnlyForTrueInAnyCase)
{
    struct Case
    {
        const char* value;
        bool expected;
    };
    // The whole value is compared, so "True " with its trailing blank is false. An empty value is
    // false too, although a missing element leaves the switch true.
    for (const Case& c : {Case{"True", true}, Case{"TRUE", true}, Case{"tRuE", true}, Case{"1", false},
                          Case{"yes", false}, Case{"True ", false}, Case{"", false}})
    {
        // The odd spellings "graphics", "fullscreen" and "VSYNC" also check that element and
        // attribute names match in any case.
        std::string text = std::string("<EngineConfig><graphics fullscreen=\"") + c.value + "\" VSYNC=\"" +
                           c.value + "\" ResolutionX=\"0\" ResolutionY=\"600\"/></EngineConfig>";
        GraphicsSettings settings = ReadGraphicsSettings(Write("Engine.config", text).c_str());
        EXPECT_EQ(settings.fullscreen, c.expected) << c.value;
        EXPECT_EQ(settings.vsync, c.expected) << c.value;
        // Values below 1 are kept here; main replaces both by the desktop size.
        EXPECT_EQ(settings.width, 0);
        EXPECT_EQ(settings.height, 600);
    }
}

TEST(GraphicsSettingsText, NumbersAreReadLikeAtoiAndHeldInTheIntRange)
{
    struct Case
    {
        const char* value;
        int expected;
    };
    // Reading skips leading blanks and stops at the first character that is no digit, so "800px"
    // gives 800. Text without a number gives 0, not the default of 2, and numbers too large for an
    // int stop at its limits.
    for (const Case& c : {Case{"800px", 800}, Case{"  42", 42}, Case{"+7", 7}, Case{"abc", 0}, Case{"", 0},
                          Case{"99999999999", INT_MAX}, Case{"-99999999999", INT_MIN}})
    {
        std::string text =
            std::string("<EngineConfig><Graphics ShaderLevel=\"") + c.value + "\"/></EngineConfig>";
        EXPECT_EQ(ParseGraphicsSettings(text.c_str()).shader_level, c.expected) << c.value;
    }
    // Null text is allowed and gives the defaults.
    EXPECT_EQ(ParseGraphicsSettings(nullptr).antialiasing_level, 4);
}

TEST_F(StartSettings, CommandLineSettlesTheBuildAndTheSettingsFile)
{
    // This file has to exist on disk, because a settings file that is not there is replaced by
    // engine.config.
    std::string config = Write("my.config", "<EngineConfig/>");
    struct Case
    {
        const char* what;
        std::vector<std::string> arguments;
        const char* build;
        std::string settings;
        std::string missing = ""; // the named settings file that is not there
    };
    // The row that names engine.config expects it to be missing, so the folder the tests run in
    // must not hold one. In the "-C:" row the option is not recognised, so x.eb5 becomes the build
    // instead of being taken as its settings file.
    const Case cases[] = {
        {"nothing", {}, "", "engine.config"},
        {"only -c:", {"-c:"}, "", "engine.config"},
        {"missing settings file",
         {"-c:", folder_ / "nope.config", "a.eb5"},
         "a.eb5",
         "engine.config",
         folder_ / "nope.config"},
        {"engine.config named and missing", {"-c:", "engine.config"}, "", "engine.config", "engine.config"},
        {"existing settings file", {"a.eb5", "-c:", config}, "a.eb5", config},
        {"the last build wins", {"first.eb5", "second.eb5"}, "second.eb5", "engine.config"},
        {"-c: is exact", {"-C:", "x.eb5"}, "x.eb5", "engine.config"},
        {"-c: last is ignored", {"game.eb5", "-c:"}, "game.eb5", "engine.config"},
    };
    for (const Case& c : cases)
    {
        // The first entry stands for the program's name and must be skipped: with no arguments the
        // build stays empty.
        std::vector<const char*> argv = {"velmoth"};
        for (const std::string& argument : c.arguments)
        {
            // The pointers refer to the strings in the case itself. The loop variable has to stay
            // a reference, as a copy would be gone before the parse.
            argv.push_back(argument.c_str());
        }
        CommandLine line = ParseCommandLine(static_cast<int>(argv.size()), argv.data());
        EXPECT_STREQ(line.build_path.CStr(), c.build) << c.what;
        EXPECT_STREQ(line.settings_file.CStr(), c.settings.c_str()) << c.what;
        EXPECT_STREQ(line.missing_settings_file.CStr(), c.missing.c_str()) << c.what;
    }
}

TEST(ScreenshotName, NamesTheBuildAndTheLocalTime)
{
    // Month 3 and day 5 are padded to 0305, and 14, 7, 9 to 140709.
    EXPECT_STREQ(MakeScreenshotName("C:\\Play\\Demo.eb5", 3, 5, 14, 7, 9).CStr(), "Demo_0305_140709.tga");
    // Only the last extension is cut, so "Demo.v2" keeps its dot.
    EXPECT_STREQ(MakeScreenshotName("\\work\\my.game\\Demo.v2.eb5", 12, 31, 0, 0, 0).CStr(),
                 "Demo.v2_1231_000000.tga");
    // The dot in the folder's name is no extension: cutting the path at its last dot would lose
    // "build".
    EXPECT_STREQ(MakeScreenshotName("dir.old\\build", 1, 1, 1, 1, 1).CStr(), "build_0101_010101.tga");
}

} // namespace
