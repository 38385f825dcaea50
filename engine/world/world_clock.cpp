/*
 * Each call forwards straight to a platform function and keeps no state; the process time and both
 * counter values are cast to the unsigned widths that WorldClock promises.
 */
#include "engine/world/world_clock.h"

#include "engine/host/services/input/key_state.h"
#include "platform/clock.h"

uint32_t SystemClock::ProcessMs()
{
    return static_cast<uint32_t>(ProcessClockMs());
}

uint64_t SystemClock::CounterValue()
{
    return static_cast<uint64_t>(platform::CounterValue());
}

uint64_t SystemClock::CounterFrequency()
{
    return static_cast<uint64_t>(platform::CounterFrequency());
}

uint32_t SystemClock::TickCountMs()
{
    return platform::TickCountMs();
}

void SystemClock::SleepMs(uint32_t ms)
{
    platform::SleepMs(ms);
}
