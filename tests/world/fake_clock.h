#pragma once

// A world clock that the test steps: time moves only when the test (or the World's frame-timing sleep) says.

#include "engine/world/world_clock.h"

#include <vector>

class FakeClock : public WorldClock
{
  public:
    uint32_t ProcessMs() override { return process_ms; }
    uint64_t CounterValue() override { return counter; }
    uint64_t CounterFrequency() override { return frequency; }
    uint32_t TickCountMs() override { return tick_ms; }
    // A sleep is recorded and moves every clock on by its length.
    void SleepMs(uint32_t ms) override
    {
        sleeps.push_back(ms);
        Advance(ms * 1000u);
    }

    // Moves all three clocks together by us microseconds.
    void Advance(uint64_t us)
    {
        counter += us * frequency / 1000000u;
        elapsed_us += us;
        process_ms = static_cast<uint32_t>(elapsed_us / 1000u);
        tick_ms = static_cast<uint32_t>(elapsed_us / 1000u);
    }

    uint32_t process_ms = 0;
    uint64_t counter = 0;
    uint64_t frequency = 1000000000u;
    uint32_t tick_ms = 0;
    uint64_t elapsed_us = 0;
    std::vector<uint32_t> sleeps;
};
