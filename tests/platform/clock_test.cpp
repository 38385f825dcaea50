/*
 * Checks the platform's clock functions against each other and against fixed bounds.
 */
#include "platform/clock.h"

#include <gtest/gtest.h>

namespace
{

TEST(Clock, CounterIsNanosecondsOnOneMonotonicClock)
{
    EXPECT_EQ(platform::CounterFrequency(), 1000000000);
    // The counter and the ticks are read between two readings of the same clock and must lie
    // within them; equal values are fine.
    const uint64_t before = platform::MonotonicNanoseconds();
    const int64_t counter = platform::CounterValue();
    const uint32_t ticks = platform::TickCountMs();
    const uint64_t after = platform::MonotonicNanoseconds();
    EXPECT_LE(before, static_cast<uint64_t>(counter));
    EXPECT_LE(static_cast<uint64_t>(counter), after);
    EXPECT_GE(ticks, static_cast<uint32_t>(before / 1000000));
    EXPECT_LE(ticks, static_cast<uint32_t>(after / 1000000));
}

TEST(Clock, SleepLastsAtLeastItsTime)
{
    const uint64_t before = platform::MonotonicNanoseconds();
    platform::SleepMs(15);
    // Only a lower bound, since a sleep may last longer: 15 ms are 15000000 ns.
    EXPECT_GE(platform::MonotonicNanoseconds() - before, 15000000u);
}

TEST(Clock, TimeOfDayIsInRange)
{
    int hour = -1, minute = -1, second = -1;
    platform::LocalTimeOfDay(&hour, &minute, &second);
    // Second 60 is allowed for a leap second; the -1 start values make an output left unset fail.
    EXPECT_TRUE(hour >= 0 && hour < 24 && minute >= 0 && minute < 60 && second >= 0 && second <= 60);
}

} // namespace
