#pragma once

// Time for the engine: one monotonic clock (never set back, unaffected by changes of the wall clock).

#include <cstdint>

namespace platform
{

// Nanoseconds since an arbitrary fixed point (CLOCK_MONOTONIC).
uint64_t MonotonicNanoseconds();

// Milliseconds on the same clock, wrapping at 2^32 like the system tick count the engine was written for.
uint32_t TickCountMs();

// The high-resolution counter and its ticks per second (1e9: the counter is MonotonicNanoseconds).
int64_t CounterValue();
int64_t CounterFrequency();

// The local wall-clock time of day, for time stamps.
void LocalTimeOfDay(int* hour, int* minute, int* second);

// Blocks the calling thread for at least ms milliseconds.
void SleepMs(uint32_t ms);

} // namespace platform
