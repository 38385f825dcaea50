/*
 * Drives a World through its fixture and checks run states, game time, frame rate, entity handles,
 * neutral query answers, build loading and screenshots. Time moves by clock_->Advance and reaches
 * the game time when UpdateGameTime, Pause or Play takes it up, so the order of those calls
 * decides what is counted. The build and screenshot tests work on real files with relative paths
 * and read Engine.log back to see what was reported. Two plain tests, for ScaleCount and
 * GetExtension, need no world.
 */
#include "world/world_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/core_render.h"
#include "engine/world/file_extension.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{

using WorldTest = WorldFixture;

// One world runs through the whole table, so each row starts from the state the row before left.
// Running and paused are never both true: Pause clears running, and Play clears paused.
TEST_F(WorldTest, RunStatesFollowPlayPauseAndStop)
{
    enum Op
    {
        PLAY,
        PAUSE,
        STOP
    };
    struct Step
    {
        Op op;
        bool running;
        bool paused;
    };
    // Covers the calls that change nothing as well: Pause or Stop on a stopped world, Play while
    // running, and a second Pause, which does not resume.
    const Step steps[] = {
        {PAUSE, false, false}, {STOP, false, false}, {PLAY, true, false}, {PLAY, true, false},
        {PAUSE, false, true},  {PAUSE, false, true}, {PLAY, true, false}, {PAUSE, false, true},
        {STOP, false, false},  {STOP, false, false},
    };
    int i = 0;
    for (const Step& step : steps)
    {
        if (step.op == PLAY)
        {
            world_->Play(false);
        }
        else if (step.op == PAUSE)
        {
            world_->Pause();
        }
        else
        {
            world_->Stop(false);
        }
        EXPECT_EQ(world_->IsRunning(), step.running) << "step " << i;
        EXPECT_EQ(world_->IsPaused(), step.paused) << "step " << i;
        ++i;
    }
}

// The clock advances in microseconds and game time counts milliseconds: 40000 on the clock adds 40
// to the game time.
TEST_F(WorldTest, GameTimeStandsStillWhilePaused)
{
    world_->Play(false);
    clock_->Advance(30000);
    world_->UpdateGameTime();
    uint32_t at_pause = world_->GetGameTime();
    EXPECT_GT(at_pause, 0u);
    world_->Pause();
    clock_->Advance(200000);
    // Had the pause been counted, its 200000 microseconds would show here as 200 more. The time is
    // read before another UpdateGameTime, so Play itself must leave the pause out.
    world_->Play(false);
    EXPECT_EQ(world_->GetGameTime(), at_pause) << "the pause counted";
    clock_->Advance(40000);
    world_->UpdateGameTime();
    EXPECT_EQ(world_->GetGameTime(), at_pause + 40u) << "the time after the pause counts";
    // Two updates in a row: a zero step counts as 1.
    world_->UpdateGameTime();
    world_->UpdateGameTime();
    EXPECT_EQ(world_->GetGameStep(), 1u);
}

TEST_F(WorldTest, FrameRateIsTheMeanOfEightFramesStartingFromTwenty)
{
    EXPECT_EQ(world_->GetAverageRate(), 0.0f);
    world_->Frame(true); // no rendering: no rate
    EXPECT_EQ(world_->GetAverageRate(), 0.0f);
    world_->Frame(false);
    // Seven entries of 20 and one of at most 1e6 / 4000 (a short frame sleeps 4 ms before it is measured).
    float rate = world_->GetAverageRate();
    // The seven starting entries alone give 7 * 20 / 8 = 17.5, so a rate above that shows the
    // measured frame went into the mean. The upper bound is (140 + 250) / 8 = 48.75.
    EXPECT_GT(rate, 17.5f);
    EXPECT_LE(rate, (7 * 20.0f + 1000000.0f / 4000.0f) / 8.0f);
}

// The arguments are the count, the wanted ticks per second and the counter's own ticks per second.
TEST(WorldClock, CounterTicksScaleWithoutOverflow)
{
    const uint64_t ns_per_second = 1000000000u;
    // Six hours are 2.16e13 ns. Multiplied by 1000000 before dividing, that is 2.16e19, more than
    // the 1.8e19 a uint64_t holds, so a plain multiply and divide would wrap.
    const uint64_t six_hours = 6u * 3600u * ns_per_second;
    EXPECT_EQ(ScaleCount(six_hours, 1000000, ns_per_second), uint64_t{6} * 3600 * 1000000);
    // The result is rounded down: the extra 999 ns do not fill a microsecond, and 1500 ns below
    // give 1.
    EXPECT_EQ(ScaleCount(six_hours + 999, 1000000, ns_per_second), uint64_t{6} * 3600 * 1000000);
    EXPECT_EQ(ScaleCount(1500, 1000000, ns_per_second), 1u);
    EXPECT_EQ(ScaleCount(30, 1000, 10), 3000u); // a slow counter
}

TEST_F(WorldTest, TheRootIsTheFirstEntityOfTheTable)
{
    Entity* root = world_->GetRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetHandle(), 0x00010001u); // slot 1, generation 1
    EXPECT_TRUE(root->NameEquals("Root"));
    EXPECT_FALSE(root->NameEquals("root"));
    EXPECT_STREQ(root->GetName().CStr(), "Root");
    EXPECT_EQ(root->GetParent(), nullptr);
    EXPECT_EQ(root->GetRecordLength(), 18); // 12-byte header, no components, name length, "Root" and NUL
    EXPECT_EQ(world_->GetEntity(root->GetHandle()), root);
    EXPECT_EQ(world_->GetEntity(0x00010077u), root); // the generation is not compared
    // Slot 0 holds no entity, which lets handle 0 stand for "none"; HandleOf(nullptr) gives the
    // same 0.
    EXPECT_EQ(world_->GetEntity(0), nullptr);
    EXPECT_EQ(world_->GetEntity(0xFFFF0001u), nullptr);
    EXPECT_EQ(Entity::HandleOf(nullptr), 0u);

    // The second entity gets slot 2 and also generation 2, so the generation does not start again
    // at 1 for each slot.
    Entity child(*world_, "Door", root);
    EXPECT_EQ(child.GetHandle(), 0x00020002u);
    EXPECT_EQ(child.GetParent(), root);
    root->SetFlag(1, true);
    root->SetFlag(4, true);
    // Clearing flag 1 must leave flag 4 set, and a flag number that was never set, such as 99,
    // reads false.
    root->SetFlag(1, false);
    EXPECT_FALSE(root->GetFlag(1));
    EXPECT_TRUE(root->GetFlag(4));
    EXPECT_FALSE(root->GetFlag(99));
}

TEST_F(WorldTest, QueriesGiveNeutralValuesForWhatIsNotThere)
{
    EXPECT_EQ(world_->GetKeyState(29), KEY_STATE_UP);
    EXPECT_EQ(world_->GetKeyState(300), KEY_STATE_UP);
    EXPECT_EQ(world_->GetViewportEntity(VIEWPORT_PRIMARY), 0u);
    EXPECT_EQ(world_->GetViewportEntity(319), 0u);
    float out[2] = {0, 0};
    // The handle names slot 0x99, which is empty, and gives 1. The root exists but lacks the
    // variable, and that gives a nonzero result too, so callers must test for 0 to know the value
    // was found.
    EXPECT_EQ(world_->GetVariable(0x00990001u, "actual_resolution", out), 1);
    EXPECT_NE(world_->GetVariable(world_->GetRoot()->GetHandle(), "actual_resolution", out), 0);
}

TEST_F(WorldTest, LoadBuildFailsForAMissingFileOrOneThatIsNoBuild)
{
    Write("Game.eb5", "<Root>\n\t<Entity name=\"Scene\"/>\n</Root>\n");
    Write("Game.ebt", "<?xml version=\"1.0\"?>\n<Entity name=\"Scene\"/>\n");
    // The length is passed because the text starts with a NUL, at which a plain C string would
    // end. It is 3 control bytes plus the 8 of " garbage".
    Write("Noise.eb5", std::string("\x00\x01\x02 garbage", 11));
    Write("Text.eb5", "just words");
    Write("Empty.eb5", "");
    Write("Game.EBR", "records");
    struct Case
    {
        const char* path;
        bool loads;
    };
    // "game.EB5" loads the file written as Game.eb5, so the lookup ignores case. "Game.EBR" exists
    // but holds no XML, and "." is a folder; both are refused.
    for (const Case& c : {Case{"Game.eb5", true}, Case{"game.EB5", true}, Case{"Game.ebt", true},
                          Case{"Missing.eb5", false}, Case{"Noise.eb5", false}, Case{"Text.eb5", false},
                          Case{"Empty.eb5", false}, Case{"Game.EBR", false}, Case{".", false}})
    {
        EXPECT_EQ(world_->LoadBuild(c.path), c.loads) << c.path;
    }
    // At the engine's start-up level the build lines are not logged, but a refusal names the file and why.
    std::string text = Read("Engine.log");
    EXPECT_EQ(text.find("Load Build: Game.eb5"), std::string::npos) << text;
    EXPECT_EQ(text.find("Load Build: Finished"), std::string::npos) << text;
    EXPECT_NE(text.find("Load Build: no build in Text.eb5: Warning: No XML tag found\n"), std::string::npos)
        << text;
    // One level up they are.
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    // The failing load comes first, and the expected text below is one unbroken string, so it
    // checks the order of the lines as well as their wording.
    EXPECT_FALSE(world_->LoadBuild("Missing.eb5"));
    EXPECT_TRUE(world_->LoadBuild("Game.eb5"));
    text = Read("Engine.log");
    EXPECT_NE(text.find("Load Build: Missing.eb5\nLoad Build: File not Exists!\nLoad Build: Game.eb5\n"
                        "Load Build: Finished\n"),
              std::string::npos)
        << text;
}

TEST_F(WorldTest, LoadBuildTakesTheBuildsFolderAsBaseFolder)
{
    // The folder must exist before Write can put a file in it. The build is then named with a
    // backslash, which LoadBuild accepts as a separator.
    ASSERT_EQ(std::system("mkdir -p Play"), 0);
    Write("Play/Game.eb5", "<Root/>");
    ASSERT_TRUE(world_->LoadBuild("Play\\Game.eb5"));
    EXPECT_STREQ(world_->GetBaseFolder().CStr(), "Play");
    EXPECT_STREQ(world_->GetDataFolder().CStr(), "DataPC");
}

TEST(BuildExtension, IsTheTextAfterTheLastDotOfTheFileName)
{
    struct Case
    {
        const char* name;
        const char* extension;
    };
    // Only a dot in the file name counts: in "a.b\\c" the dot belongs to the folder, so the
    // extension is empty. Of several dots the last one wins, so "a.tar.gz" gives "gz".
    for (const Case& c : {Case{"Save0001.egs", "egs"}, Case{"a.b\\c", ""}, Case{"x#y.z", "z"},
                          Case{"name", ""}, Case{"dir/a.tar.gz", "gz"}, Case{"trailing.", ""}, Case{"", ""}})
    {
        EXPECT_STREQ(GetExtension(c.name).CStr(), c.extension) << c.name;
    }
}

TEST_F(WorldTest, ScreenshotIsATgaOfTheViewInTheScreenshotsFolder)
{
    world_->Frame(false);
    world_->SaveScreenshot("none.tga"); // no folder: nothing is written, nothing created, one line says so
    EXPECT_NE(access("Screenshots", F_OK), 0);
    const std::vector<std::string> lines = LogLines("Engine.log");
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "Screenshot: cannot create Screenshots\\none.tga (No such file or directory)"),
              1);
    ASSERT_EQ(std::system("mkdir Screenshots"), 0);
    world_->SaveScreenshot("shot.tga");
    std::string bytes = Read("Screenshots/shot.tga");
    // An 18-byte TGA header, then 3 bytes for each of the 320 x 240 pixels: 230418 in all.
    ASSERT_EQ(bytes.size(), 18u + 320u * 240u * 3u);
    EXPECT_EQ(bytes[2], 2); // uncompressed true colour
    // The sizes are stored low byte first: 320 is 0x40, 0x01. The casts matter where char is
    // signed, as the 0xF0 of the height 240 would otherwise turn negative.
    EXPECT_EQ(static_cast<uint8_t>(bytes[12]) | (static_cast<uint8_t>(bytes[13]) << 8), 320);
    EXPECT_EQ(static_cast<uint8_t>(bytes[14]) | (static_cast<uint8_t>(bytes[15]) << 8), 240);
    EXPECT_EQ(bytes[16], 24);
}

} // namespace
