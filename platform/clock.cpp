/*
 * Derives the tick count and the high-resolution counter from one 64-bit nanosecond reading, and
 * adds local time and sleeping.
 */
#include "platform/clock.h"

#include <cerrno>
#include <ctime>

namespace platform
{

uint64_t MonotonicNanoseconds()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000000ull + static_cast<uint64_t>(now.tv_nsec);
}

uint32_t TickCountMs()
{
    // The cast keeps the low 32 bits, so the count restarts at 0 after about 49.7 days.
    return static_cast<uint32_t>(MonotonicNanoseconds() / 1000000ull);
}

int64_t CounterValue()
{
    return static_cast<int64_t>(MonotonicNanoseconds());
}

int64_t CounterFrequency()
{
    return 1000000000;
}

void LocalTimeOfDay(int* hour, int* minute, int* second)
{
    const time_t now = time(nullptr);
    tm local = {};
    localtime_r(&now, &local);
    *hour = local.tm_hour;
    *minute = local.tm_min;
    *second = local.tm_sec;
}

void SleepMs(uint32_t ms)
{
    timespec wait;
    // 1500 ms becomes 1 s and 500000000 ns; nanosleep rejects a tv_nsec of 1000000000 or more.
    wait.tv_sec = static_cast<time_t>(ms / 1000);
    wait.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    // A signal cuts the sleep short; nanosleep leaves what is left in wait, so sleep on.
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR)
    {
    }
}

} // namespace platform
