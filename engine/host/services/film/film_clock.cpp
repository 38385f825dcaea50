/*
 * Gives films the platform's monotonic time, cut to whole milliseconds, and its sleep.
 */
#include "engine/host/services/film/film_clock.h"

#include "platform/clock.h"

uint64_t MonotonicFilmClock::NowMs()
{
    return platform::MonotonicNanoseconds() / 1000000u;
}

void MonotonicFilmClock::SleepMs(uint32_t ms)
{
    platform::SleepMs(ms);
}
