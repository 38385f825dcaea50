/*
 * Tests the Timer and the StatManager built on it, using a counter that moves only when a test
 * adds ticks, so the elapsed times checked are exact. One test reads the platform's real counter
 * instead and checks only its direction. The last test goes through the free functions, first
 * without a core, then with one running, then after its release. It therefore relies on no core
 * being left running by earlier tests.
 */
#include "engine/render/api/render_api.h"
#include "engine/render/api/render_core.h"
#include "engine/render/core/core_modules.h"
#include "engine/render/core/stat_manager.h"
#include "engine/render/core/timer.h"

#include <gtest/gtest.h>

namespace
{

// A counter the tests move by hand: 1000 ticks per second, so one tick is one millisecond.
int64_t gTicks = 0;
int64_t FakeCounter()
{
    return gTicks;
}

// One fixture serves both suites through the aliases below. Starting at 5000 rather than 0 exposes
// code that mistakes the absolute counter value for elapsed time.
class FakeClock : public ::testing::Test
{
  protected:
    void SetUp() override { gTicks = 5000; }
};

using TimerTest = FakeClock;
using StatManagerTest = FakeClock;

TEST_F(TimerTest, MeasuresOnlyWhileRunning)
{
    Timer timer(FakeCounter, 1000);
    // getTime reads the counter in milliseconds whether or not the timer runs; getElapsed counts
    // only from start.
    EXPECT_DOUBLE_EQ(timer.getTime(), 5000.0);
    gTicks += 10;
    EXPECT_EQ(timer.getElapsed(), 0.0); // not started

    timer.start();
    gTicks += 20;
    EXPECT_DOUBLE_EQ(timer.getElapsed(), 20.0);
    gTicks += 5;
    EXPECT_DOUBLE_EQ(timer.getElapsed(), 25.0); // accumulates

    // If this call restarted the timer, the next reading would be 5 instead of 30.
    timer.start(); // already running: no restart
    gTicks += 5;
    EXPECT_DOUBLE_EQ(timer.getElapsed(), 30.0);
}

TEST_F(TimerTest, ResetRestartsARunningTimerFromNow)
{
    Timer timer(FakeCounter, 1000);
    timer.start();
    gTicks += 40;
    // Drops the 40 ms measured so far but keeps the timer running, so the next 7 ticks count
    // without another start. Resetting a stopped timer leaves it stopped.
    timer.reset();
    EXPECT_EQ(timer.getElapsed(), 0.0);
    gTicks += 7;
    EXPECT_DOUBLE_EQ(timer.getElapsed(), 7.0);

    Timer stopped(FakeCounter, 1000);
    stopped.reset();
    EXPECT_FALSE(stopped.isRunning());
    EXPECT_EQ(stopped.getElapsed(), 0.0);
}

TEST(Timer, PlatformCounterGoesForward)
{
    Timer timer;
    const double a = timer.getTime();
    const double b = timer.getTime();
    EXPECT_GT(a, 0.0);
    // Equality is allowed, because two quick reads may fall on the same tick.
    EXPECT_GE(b, a);
}

TEST_F(StatManagerTest, CountersRoundAddAndReset)
{
    StatManager stats(FakeCounter, 1000);
    // Rounding happens on each call, not on the sum: 10.4 gives 10 and 2.5 gives 2, so the count
    // is 12, while the raw sum of 12.9 would round to 13. Frame time is kept as a fraction.
    stats.incStat(StatTriangles, 10.4f);
    stats.incStat(StatTriangles, 2.5f); // halves to even: 2
    stats.incStat(StatDrawCalls, 3.5f); // 4
    stats.incStat(StatLightPasses, 1.0f);
    stats.incStat(StatFrameTime, 1.25f);
    stats.incStat(99, 50.0f); // ignored
    stats.incStat(StatCustomTimer, 50.0f);

    EXPECT_EQ(stats.getStat(StatTriangles, false), 12.0f);
    // Passing true returns the value and then clears it, which is why the next read gives 0.
    EXPECT_EQ(stats.getStat(StatTriangles, true), 12.0f);
    EXPECT_EQ(stats.getStat(StatTriangles, false), 0.0f);
    EXPECT_EQ(stats.getStat(StatDrawCalls, true), 4.0f);
    EXPECT_EQ(stats.getStat(StatLightPasses, false), 1.0f);
    EXPECT_EQ(stats.getStat(StatFrameTime, false), 1.25f);
    EXPECT_EQ(stats.getStat(StatFrameTime, false), 1.25f);
    EXPECT_EQ(stats.getStat(StatFrameTime, true), 1.25f);
    EXPECT_EQ(stats.getStat(StatFrameTime, false), 0.0f);
    EXPECT_EQ(stats.getStat(StatCustomTimer, true), 0.0f);
    EXPECT_EQ(stats.getStat(99, false), 0.0f);
}

TEST_F(StatManagerTest, CountersWrapLikeUnsignedInts)
{
    StatManager stats(FakeCounter, 1000);
    stats.incStat(StatDrawCalls, 3.0f);
    stats.incStat(StatDrawCalls, -1.0f);
    EXPECT_EQ(stats.getStat(StatDrawCalls, true), 2.0f);
    // The count was reset to 0 by the read above, so this step wraps to 4294967295. A float can't
    // hold that number exactly, but the expected literal rounds the same way and the comparison
    // holds.
    stats.incStat(StatDrawCalls, -1.0f);
    EXPECT_EQ(stats.getStat(StatDrawCalls, false), 4294967295.0f);
}

TEST_F(StatManagerTest, EndFrameHoldsTheMillisecondsSinceThePreviousFrame)
{
    StatManager stats(FakeCounter, 1000);
    // endFrame takes the time from this timer, so it has to be running before the first frame.
    stats.frameTimer().start();
    gTicks += 16;
    stats.incStat(StatFrameTime, 100.0f); // replaced, not added to
    EXPECT_TRUE(stats.endFrame());
    EXPECT_FLOAT_EQ(stats.getStat(StatFrameTime, false), 16.0f);
    gTicks += 20;
    EXPECT_TRUE(stats.endFrame());
    // 20 and not 36: endFrame also restarts the measurement for the next frame.
    EXPECT_FLOAT_EQ(stats.getStat(StatFrameTime, false), 20.0f);
}

TEST(StatFunctions, ForwardToTheModuleAndAreSafeBeforeIt)
{
    // Without a core the count is lost rather than kept for later; the 5 read after the start
    // comes only from the second call.
    countStat(StatTriangles, 5.0f);
    EXPECT_EQ(getEngineStat(StatTriangles, false), 0.0f);
    EXPECT_TRUE(endStatFrame());

    ASSERT_TRUE(initRenderCoreWithoutRenderer());
    countStat(StatTriangles, 5.0f);
    EXPECT_EQ(coreStatManager()->getStat(StatTriangles, false), 5.0f);
    EXPECT_EQ(getEngineStat(StatTriangles, true), 5.0f);
    EXPECT_EQ(getEngineStat(StatTriangles, false), 0.0f);
    EXPECT_TRUE(endStatFrame());
    releaseRenderCore();
    EXPECT_EQ(getEngineStat(StatTriangles, false), 0.0f);
}

} // namespace
