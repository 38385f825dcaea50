// A build's scripts as the World's frame runs them: "_Sys.main" at the start and in the frames after, and
// the functions of a script-defined kind once per frame.

#include "script/game_shell_fixture.h"

#include <gmock/gmock.h>

#include <fstream>
#include <iterator>

using ::testing::ElementsAre;

namespace
{

class GameShellFrameTest : public GameShellFixture
{
};

// The object assembled at build time from game_shell_main.vsa, as Base64.
std::string AssembledMain()
{
    std::ifstream file(GAME_SHELL_MAIN_OBJECT);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text;
}

TEST_F(GameShellFrameTest, TheBuildsMainRunsAtTheStartAndGoesOnInTheNextFrame)
{
    const std::string main = AssembledMain();
    ASSERT_FALSE(main.empty());
    ASSERT_TRUE(LoadBuild("<Root>\n<Component name=\"Root\"/>\n<Entity name=\"_Sys\">\n<Script name=\"main\" "
                          "bytecode=\"" + main + "\"/>\n</Entity>\n</Root>\n"));
    world_->Play(false);
    EXPECT_THAT(NewLines(), ElementsAre("-----------------", "New game started.", "-----------------", "main ran"));
    world_->Frame(false);
    EXPECT_THAT(NewLines(), ElementsAre("main goes on"));
    world_->Frame(false);
    EXPECT_THAT(NewLines(), ElementsAre());
}

TEST_F(GameShellFrameTest, AScriptDefinedKindRunsItsMainOnceAndItsEntityFunctionPerActiveInstance)
{
    ASSERT_TRUE(LoadBuild("<Root>\n<Component name=\"Root\"/>\n"
                          "<System name=\"Weather\" event_update=\"true\">\n" +
                          ScriptElement("WeatherMain", Printing("weather main")) + "\n" +
                          ScriptElement("WeatherEntity", Printing("weather entity")) +
                          "\n</System>\n"
                          "<Entity name=\"Sky\" present=\"true\" active=\"true\"><Component name=\"Weather\"/></Entity>\n"
                          "<Entity name=\"Cave\" present=\"true\" active=\"false\"><Component name=\"Weather\"/>"
                          "</Entity>\n</Root>\n"));
    world_->Play(false);
    NewLines();
    world_->Frame(false);
    EXPECT_THAT(NewLines(), ElementsAre("weather main", "weather entity"));
    world_->Frame(false);
    EXPECT_THAT(NewLines(), ElementsAre("weather main", "weather entity"));
    // A stopped world posts nothing to the shell.
    world_->Stop(false);
    NewLines();
    world_->Frame(false);
    EXPECT_THAT(NewLines(), ElementsAre());
}

} // namespace
