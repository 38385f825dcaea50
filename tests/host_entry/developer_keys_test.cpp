/*
 * Plays key presses into a test world frame by frame and checks what the developer keys did to the
 * overlays, log levels, pause state, logs and screenshots. Frame sets the keys that are down and
 * then runs the handler; Tap builds a press and a release from two such frames. The toggles and
 * the clock live as long as one test, so a later key press starts from what the earlier ones left.
 */
#include "engine/host/main/developer_keys.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/script/shell/game_shell.h"
#include "engine/world/variable_type.h"
#include "support/engine_log_lines.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace
{

const int LCONTROL = 29;
const int RCONTROL = 157;
const int KEY_3 = 4;
const int KEY_T = 20;
const int F1 = 59, F3 = 61, F5 = 63, F7 = 65, F9 = 67, F10 = 68, F12 = 88;

class DeveloperKeys : public WorldFixture
{
  protected:
    // One frame: the keys down at this frame's update, then the developer keys.
    bool Frame(std::initializer_list<int> down)
    {
        // The keys are set before the handler runs, so it sees this frame's state. The clock moves
        // on 16 each time: the first frame is at 10016.
        Keys(down, time_ += 16);
        return HandleDeveloperKeys(*world_, toggles_, "\\Play\\Demo.eb5");
    }
    // Ctrl held while key goes down and comes up: the action runs in the release frame.
    void Tap(int key)
    {
        Frame({LCONTROL, key});
        // Leaving the key out is what releases it; Ctrl has to stay in the list, or the release
        // would not count.
        Frame({LCONTROL});
    }

    DeveloperToggles toggles_;
    int32_t time_ = 10000;
};

TEST_F(DeveloperKeys, OverlayTogglesActOnReleaseAndHelpAndLogsExcludeEachOther)
{
    Frame({LCONTROL, F1});
    EXPECT_FALSE(toggles_.help) << "not while only held";
    Frame({LCONTROL});
    EXPECT_TRUE(toggles_.help);
    // Help is still on here, so F3 has to switch it off as well as turn the logs on.
    Tap(F3);
    EXPECT_TRUE(toggles_.logs);
    EXPECT_FALSE(toggles_.help);
    Tap(F1);
    EXPECT_TRUE(toggles_.help);
    EXPECT_FALSE(toggles_.logs);
    Tap(F5);
    EXPECT_TRUE(world_->GetCore()->GetDebugLines());
    EXPECT_TRUE(world_->GetCore()->GetDebugSkeletons());
    Tap(F5);
    EXPECT_FALSE(world_->GetCore()->GetDebugLines());
}

TEST_F(DeveloperKeys, CtrlCountsOnlyWhileHeldEitherSide)
{
    // Ctrl released in the same frame as the key does not count; the right Ctrl does.
    Frame({LCONTROL, F1});
    Frame({});
    EXPECT_FALSE(toggles_.help);
    Frame({RCONTROL, F1});
    Frame({RCONTROL});
    EXPECT_TRUE(toggles_.help);
    EXPECT_FALSE(Frame({F12}));
    // F12 answers true in the frame it goes down, with no release needed, unlike the overlay keys.
    EXPECT_TRUE(Frame({RCONTROL, F12}));
}

TEST_F(DeveloperKeys, HoldingCtrl3ForTenFramesRaisesTheEngineLevelByEleven)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, -1);
    for (int i = 0; i < 10; ++i)
    {
        Frame({LCONTROL, KEY_3});
    }
    // The release frame counts as well: ten held frames and this one make eleven steps, from -1 to
    // 10. The checks on the other two channels show that the key moves the engine's level alone.
    Frame({LCONTROL});
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_ENGINE), 10);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_CORE), -1);
    EXPECT_EQ(GetLogLevel(LOG_CHANNEL_SCRIPT), 1);
}

TEST_F(DeveloperKeys, F9PausesAndResumesAndF10StepsOneFrame)
{
    world_->Play(false);
    Tap(F9);
    EXPECT_TRUE(world_->IsPaused());
    Tap(F9);
    EXPECT_TRUE(world_->IsRunning());
    // The third tap pauses again, because the F10 step is to be tried from a paused world.
    Tap(F9);
    float rate_before = world_->GetAverageRate();
    Tap(F10);
    EXPECT_TRUE(world_->IsPaused()) << "the step ends paused";
    // The average rate serves as the sign of a drawn frame: it changes when one is stepped.
    EXPECT_NE(world_->GetAverageRate(), rate_before) << "one drawn frame";
}

TEST_F(DeveloperKeys, F10OnARunningGameLeavesItRunningWithoutANewGame)
{
    const auto new_games = [this]
    {
        const std::vector<std::string> lines = LogLines("Script.log");
        return std::count(lines.begin(), lines.end(), "New game started.");
    };
    // The engine's own script shell, which reports every new game it starts.
    world_->SetGameShell(std::unique_ptr<GameShellLink>(new GameShell(*world_)));
    // The shell has to be in place before Play, so that it reports this first game. That gives the
    // count of 1 which F10 must not raise.
    world_->Play(false);
    ASSERT_EQ(new_games(), 1);
    float rate_before = world_->GetAverageRate();
    Tap(F10);
    EXPECT_TRUE(world_->IsRunning()) << "the game goes on";
    EXPECT_FALSE(world_->IsPaused());
    EXPECT_EQ(world_->GetAverageRate(), rate_before) << "no frame stepped";
    EXPECT_EQ(new_games(), 1) << "no new game took the player's progress";
}

TEST_F(DeveloperKeys, CtrlTLogsTheViewportsResolutionOnlyWhenItIsAPairOfFloats)
{
    // The primary viewport's entity may hold an "actual_resolution" of another type (a kind of the game's
    // own may name one so): it is left unread rather than copied over the pair.
    struct Case
    {
        const char* entity;
        uint32_t type;
        const char* logged;
    };
    const Case cases[] = {
        {"Pair", VARIABLE_VECTOR2, "viewport 640.000000 480.000000"},
        {"Triple", VARIABLE_VECTOR3, "viewport 0.000000 0.000000"},
        {"Quad", VARIABLE_VECTOR4, "viewport 0.000000 0.000000"},
    };
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.entity);
        Entity* view = world_->GetRoot()->AddChild(c.entity);
        // Four floats are enough for the widest type; the pair and the triple use the first ones.
        const float values[4] = {640.0f, 480.0f, 7.0f, 9.0f};
        view->AddAttribute("actual_resolution", c.type, values, 0);
        world_->SetViewport(VIEWPORT_PRIMARY, view->GetHandle(), 0);
        // The log keeps growing over the cases. Without cutting off the earlier lines, the zeros
        // logged for "Triple" would also satisfy the check for "Quad".
        const size_t before = EngineLogLines("Engine.log").size();
        Tap(KEY_T);
        std::vector<std::string> lines = EngineLogLines("Engine.log");
        lines.erase(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(before));
        EXPECT_NE(std::find(lines.begin(), lines.end(), c.logged), lines.end())
            << ::testing::PrintToString(lines);
        // The core's own size is logged in each case, whatever the type of the viewport's
        // attribute.
        EXPECT_NE(std::find(lines.begin(), lines.end(), "core 320.000000 240.000000"), lines.end())
            << ::testing::PrintToString(lines);
    }
}

TEST_F(DeveloperKeys, F7SavesTheScreenshotUnderTheBuildsName)
{
    ASSERT_EQ(std::system("mkdir Screenshots"), 0);
    Tap(F7);
    std::string listing;
    FILE* ls = popen("ls Screenshots", "r");
    char line[256];
    while (std::fgets(line, sizeof(line), ls))
    {
        listing += line;
    }
    pclose(ls);
    // The prefix is the build path given in Frame without its folder and extension:
    // "\\Play\\Demo.eb5" becomes "Demo_".
    EXPECT_EQ(listing.compare(0, 5, "Demo_"), 0) << listing;
    // The time stamp varies, so only the length is compared: 21 characters with the line break. A
    // second file in the folder would make the listing longer and fail the check too.
    EXPECT_EQ(listing.size(), std::string("Demo_MMDD_hhmmss.tga\n").size()) << listing;
}

} // namespace
