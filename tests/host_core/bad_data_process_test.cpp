// What a player sees of bad data on the real program: a build cut short is refused with the Error box and
// exit code 1 (its text on standard error, dialogs off), with a log line that names the file and the fault.

#include "host_core/process_settings.h"
#include "host_entry/engine_process.h"

#include <gtest/gtest.h>

#include <string>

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
    struct Cut
    {
        const char* build;
        int bytes;
        const char* fault;
    };
    const Cut cuts[] = {
        {"Demo.eb5", 2000, "the document is cut short"},
        {"Demo.eb5", 15000, "the document is cut short"},
        {"Demo.ebr", 3000, "its records stop before the end record"},
    };
    for (const Cut& cut : cuts)
    {
        SCOPED_TRACE(std::string(cut.build) + " cut at " + std::to_string(cut.bytes));
        EngineProcess engine("cut_" + std::to_string(cut.bytes));
        PrepareDemoFolder(engine);
        const std::string name = std::string("Cut") + (cut.build + 4);
        RunCommand("head -c " + std::to_string(cut.bytes) + " '" + demo_ + "/" + cut.build + "' > '" +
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

} // namespace
} // namespace engine_test
