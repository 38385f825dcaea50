// What a player sees of bad data on the real program: a build cut short, and a core pack or data folder that
// is missing or damaged, are refused with the Error box and exit code 1 (its text on standard error, dialogs
// off), with a log line that names the file and the fault.

#include "host_core/process_settings.h"
#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace engine_test
{
namespace
{

class BadDataRun : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        if (!IsDisplayAvailable())
        {
            GTEST_SKIP() << "needs an X display";
        }
        ASSERT_TRUE(FileExists(demo_ + "/DataPC/packs/core.erp"))
            << "the demo_game target makes the core packs";
    }

    // The scratch folder with the demo's data folder (linked: it is only read) and the settings.
    void PrepareDemoFolder(const EngineProcess& engine) const
    {
        RunCommand("ln -s '" + demo_ + "/DataPC' '" + engine.Folder() + "/DataPC'");
        WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
    }

    const std::string demo_ = VELMOTH_DEMO_FOLDER;
};

TEST_F(BadDataRun, DemoBuildsCutShortEndWithInvalidBuildFile)
{
    // An XML build is cut in front of an element (a cut inside one of its comments would be a comment left
    // open, another fault): at the first "<Entity" from the given byte on.
    struct Cut
    {
        const char* build;
        size_t bytes;
        const char* before;
        const char* fault;
    };
    const Cut cuts[] = {
        {"Demo.eb5", 2000, "<", "the document is cut short"},
        {"Demo.eb5", 15000, "<Entity", "the document is cut short"},
        {"Demo.ebr", 3000, nullptr, "its records stop before the end record"},
    };
    for (const Cut& cut : cuts)
    {
        size_t bytes = cut.bytes;
        if (cut.before != nullptr)
        {
            bytes = ReadFile(demo_ + "/" + cut.build).find(cut.before, cut.bytes);
            ASSERT_NE(bytes, std::string::npos) << cut.before;
        }
        SCOPED_TRACE(std::string(cut.build) + " cut at " + std::to_string(bytes));
        EngineProcess engine("cut_" + std::to_string(cut.bytes));
        PrepareDemoFolder(engine);
        const std::string name = std::string("Cut") + (cut.build + 4);
        RunCommand("head -c " + std::to_string(bytes) + " '" + demo_ + "/" + cut.build + "' > '" +
                   engine.Folder() + "/" + name + "'");
        engine.Start({name});
        EXPECT_EQ(engine.WaitForExit(30000), 1);
        EXPECT_NE(engine.Errors().find("Error: Invalid Build File"), std::string::npos) << engine.Errors();
        const std::string log = ReadFile(engine.Folder() + "/Engine.log");
        const size_t line = log.find("Load Build: no build in ");
        ASSERT_NE(line, std::string::npos) << log;
        EXPECT_NE(log.find(name + ": " + cut.fault, line), std::string::npos) << log;
    }
}

// The lines of text that begin with prefix.
std::vector<std::string> LinesBeginningWith(const std::string& text, const std::string& prefix)
{
    std::vector<std::string> lines;
    for (const std::string& line : Lines(text))
    {
        if (line.compare(0, prefix.size(), prefix) == 0)
        {
            lines.push_back(line);
        }
    }
    return lines;
}

// The same bytes in every run, with no pattern a pack reader could mistake for a directory.
std::string RandomBytes(size_t count)
{
    std::string bytes(count, '\0');
    uint32_t state = 12345;
    for (char& byte : bytes)
    {
        state = state * 1103515245u + 12345u;
        byte = static_cast<char>(state >> 24);
    }
    return bytes;
}

uint32_t ReadU32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int b = 3; b >= 0; --b)
    {
        value = value << 8 | static_cast<uint8_t>(bytes[at + b]);
    }
    return value;
}

// Fills a pack entry's data with a text no reader takes: the pack reads whole, the
// resource's own reader refuses it. False when the pack has no entry of that name.
bool DamageEntryData(const std::string& pack_path, const std::string& entry_name)
{
    std::string pack = ReadFile(pack_path);
    const size_t entry_size = 78;
    if (pack.size() < 4)
    {
        return false;
    }
    const uint32_t count = ReadU32(pack, 0);
    for (uint32_t i = 0; i < count && 4 + (i + 1) * entry_size <= pack.size(); ++i)
    {
        const size_t entry = 4 + i * entry_size;
        if (std::string(pack.c_str() + entry + 14) != entry_name)
        {
            continue;
        }
        const uint32_t size = ReadU32(pack, entry + 4);
        const uint32_t offset = ReadU32(pack, entry + 8);
        if (offset > pack.size() || size > pack.size() - offset)
        {
            return false;
        }
        pack.replace(offset, size, std::string(size, '<'));
        WriteFile(pack_path, pack);
        return true;
    }
    return false;
}

// Without its core packs the engine has no cursor, fonts or shaders: it does not play on in a grey window
// but ends, and the Error box shows the one log line that names the pack and what is wrong with it.
TEST_F(BadDataRun, AMissingOrDamagedCorePackEndsWithItsLogLineInTheErrorBox)
{
    const std::string core = demo_ + "/DataPC/packs/";
    struct Damage
    {
        const char* what;
        const char* pack; // the pack named in the first line and the box
        const char* fault;
        std::string command;                 // run in the scratch folder, on its copy of the core packs
        size_t lines;                        // one for each pack that is missing or damaged
        const char* damaged_entry = nullptr; // an entry of core.erp whose data is damaged after the command
    };
    // The pack's folder as the lines show it: the file as it lies on this system.
    const char* const SHOWN_PACK_FOLDER = "/DataPC/packs/";
    const Damage damages[] = {
        {"no data folder", "core.erp", "cannot be opened: No such file or directory", "rm -rf DataPC", 2},
        {"core2 cut short", "core2.erp", "is damaged: entry ",
         "head -c 100000 '" + core + "core2.erp' > DataPC/packs/core2.erp", 1},
        {"core random", "core.erp", "is damaged: ", "mv Random.bytes DataPC/packs/core.erp", 1},
        // Whole, but not a core pack: an empty one.
        {"core2 empty", "core2.erp", "holds no 'shaders\\movie.esh'",
         "printf '\\0\\0\\0\\0' > DataPC/packs/core2.erp", 1},
        // The high byte of the first entry's data offset.
        {"core2 flipped", "core2.erp", "data beyond the end of the file",
         "printf '\\377' | dd of=DataPC/packs/core2.erp bs=1 seek=15 conv=notrunc status=none", 1},
        // Whole, with the pipeline that every camera draws through damaged: a black window for ever
        // otherwise.
        {"core pipeline damaged", "core.erp", "holds 'pipelines\\adventure.epi', which did not load", "true",
         1, "pipelines\\adventure.epi"},
    };
    for (const Damage& damage : damages)
    {
        SCOPED_TRACE(damage.what);
        EngineProcess engine(std::string("core_") + damage.what);
        RunCommand("mkdir -p '" + engine.Folder() + "/DataPC/packs' && cp '" + core + "core.erp' '" + core +
                   "core2.erp' '" + core + "Loading.eim' '" + engine.Folder() + "/DataPC/packs/'");
        WriteFile(engine.Folder() + "/Random.bytes", RandomBytes(3716));
        RunCommand("cd '" + engine.Folder() + "' && " + damage.command);
        if (damage.damaged_entry != nullptr)
        {
            ASSERT_TRUE(DamageEntryData(engine.Folder() + "/DataPC/packs/core.erp", damage.damaged_entry));
        }
        engine.LeaveOutCorePacks();
        WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
        WriteFile(engine.Folder() + "/Plain.eb5", "<Root><Entity name=\"Scene\"/></Root>");
        engine.Start({"Plain.eb5"});
        EXPECT_EQ(engine.WaitForExit(30000), 1);
        const std::string log = ReadFile(engine.Folder() + "/Engine.log");
        const std::vector<std::string> lines = LinesBeginningWith(log, "PackResources: '");
        ASSERT_EQ(lines.size(), damage.lines) << log;
        const size_t named = lines[0].find(std::string(SHOWN_PACK_FOLDER) + damage.pack + "' ");
        ASSERT_NE(named, std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find(damage.fault, named), std::string::npos) << lines[0];
        EXPECT_NE(engine.Errors().find("Error: " + lines[0] + "\n"), std::string::npos) << engine.Errors();
        EXPECT_EQ(engine.Errors().find("world running"), std::string::npos) << "the game does not start";
    }
}

// A core resource that the first frame could do without (the shader of films and the load screen) is named in
// the log, once, and the game plays on.
TEST_F(BadDataRun, ADamagedCoreResourceTheGameCanDoWithoutIsNamedAndTheGamePlays)
{
    EngineProcess engine("core_overlay_damaged");
    const std::string core = demo_ + "/DataPC/packs/";
    RunCommand("mkdir -p '" + engine.Folder() + "/DataPC/packs' && cp '" + core + "core.erp' '" + core +
               "core2.erp' '" + core + "Loading.eim' '" + engine.Folder() + "/DataPC/packs/'");
    ASSERT_TRUE(DamageEntryData(engine.Folder() + "/DataPC/packs/core.erp", "shaders\\overlay2.esh"));
    engine.LeaveOutCorePacks();
    WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
    WriteFile(engine.Folder() + "/Plain.eb5", "<Root><Entity name=\"Scene\"/></Root>");
    engine.Start({"Plain.eb5"});
    ASSERT_NE(engine.WaitForTrace("world running", 0, 30000), std::string::npos) << engine.Errors();
    const std::vector<std::string> lines =
        LinesBeginningWith(ReadFile(engine.Folder() + "/Engine.log"), "PackResources: '");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/DataPC/packs/core.erp' holds 'shaders\\overlay2.esh', which did not load"),
              std::string::npos)
        << lines[0];
    EXPECT_EQ(engine.Errors().find("Error: "), std::string::npos) << engine.Errors();
    ASSERT_FALSE(engine.FocusWindow().empty());
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
}

// The demo's build with a damaged byte in the name of each scene's camera plays on in a black window: the log
// names the camera that the view asks for and is not there, once.
TEST_F(BadDataRun, ABuildWhoseCamerasAreNotThereSaysSoInTheLog)
{
    EngineProcess engine("no_camera");
    PrepareDemoFolder(engine);
    std::string build = ReadFile(demo_ + "/Demo.eb5");
    const std::string camera = "<Entity name=\"EditorCamera\">";
    int damaged = 0;
    for (size_t at = build.find(camera); at != std::string::npos; at = build.find(camera, at))
    {
        build[at + camera.size() - 3] = 'b';
        ++damaged;
    }
    ASSERT_GT(damaged, 1);
    WriteFile(engine.Folder() + "/Damaged.eb5", build);
    engine.Start({"Damaged.eb5"});
    // Without the focus the world stands paused.
    ASSERT_FALSE(engine.FocusWindow().empty());
    const std::string log_path = engine.Folder() + "/Engine.log";
    const std::string told = "World: no camera to present: the primary Viewport of 'Root' names the camera '";
    ASSERT_TRUE(
        engine.WaitForFiles([&] { return ReadFile(log_path).find(told) != std::string::npos; }, 60000))
        << ReadFile(log_path);
    EXPECT_EQ(engine.ExitWithCtrlF12(), 0);
    // Told once, not in every frame that followed.
    const std::vector<std::string> lines = LinesBeginningWith(ReadFile(log_path), "World: no camera");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(".EditorCamera', which is not there"), std::string::npos) << lines[0];
}

} // namespace
} // namespace engine_test
