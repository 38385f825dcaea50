#pragma once

// What the benchmarks share in how they time: each comparison alternates rounds of ours and of its peer, so
// that a busy machine slows both alike, and reports the median of each side's rounds, which a round that
// another process happened to interrupt does not move. Rounds are timed on the calling thread's CPU clock
// (user and system time): on a machine shared with other work, the time a round spends waiting for a
// processor is no part of what it costs, and it is what made figures of the wall clock swing by half.

#include <algorithm>
#include <ctime>
#include <malloc.h>
#include <vector>

namespace bench
{

// Seconds of CPU time the calling thread has used; only differences mean anything.
inline double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

// Freed memory stays with the process, so that every round finds its memory as warm as its caches: on a
// machine whose page faults are dear, a side whose memory the C library happened to hand back between rounds
// (a block above the library's thresholds) would pay for faulting it in again, which tells of the library's
// thresholds, not of the code timed. Called first thing in main.
inline void KeepFreedMemory()
{
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024); // the largest the library takes
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
}

} // namespace bench
