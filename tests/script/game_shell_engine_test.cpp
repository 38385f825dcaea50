// The real engine program plays a build's scripts: "_Sys.main" runs when the game starts.

#include "host_entry/engine_process.h"
#include "tools/script_assembler/script_assembler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine_test
{
namespace
{

const char* const SETTINGS = "\xEF\xBB\xBF<EngineConfig version=\"1.0\">\n\t<Graphics ResolutionX=\"320\" "
                             "ResolutionY=\"240\" ShaderLevel=\"2\" AntialiasingLevel=\"0\" Fullscreen=\"false\" "
                             "VSync=\"true\"/>\n</EngineConfig>\n";

// main writes its line, waits a frame, and quits the game, which ends the program.
const char* const MAIN = R"(
    .literal text "main ran in the engine"
    push_string text
    print 1
    yield
    quit
    end
)";

TEST(GameShellEngine, TheBuildsMainRunsWhenTheGameStarts)
{
    if (!IsDisplayAvailable())
        GTEST_SKIP() << "needs an X display";
    std::vector<uint8_t> bytes;
    std::string errors;
    ASSERT_TRUE(script_asm::Assemble(MAIN, bytes, errors)) << errors;
    EngineProcess engine("shell_main");
    WriteFile(engine.Folder() + "/Engine.config", SETTINGS);
    WriteFile(engine.Folder() + "/Game.eb5",
              "<Root>\n\t<Entity name=\"_Sys\">\n\t\t<Script name=\"main\" bytecode=\"" +
                  script_asm::EncodeBase64(bytes.data(), bytes.size()) + "\"/>\n\t</Entity>\n</Root>\n");
    engine.Start({"Game.eb5"});
    EXPECT_EQ(engine.WaitForExit(30000), 0) << engine.Errors();
    const std::string log = ReadFile(engine.Folder() + "/Script.log");
    EXPECT_NE(log.find("New game started.\n-----------------\n"), std::string::npos) << log;
    EXPECT_NE(log.find("main ran in the engine\n"), std::string::npos) << log;
}

} // namespace
} // namespace engine_test
