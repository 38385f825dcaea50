#pragma once

// The clocks the World reads: the process clock in milliseconds, the high-resolution counter with its
// frequency, the system tick count, and the sleep of the frame timing. The World holds one; tests give it
// a clock they step, so run states and time are tested without waiting.

#include <cstdint>

class WorldClock
{
  public:
    virtual ~WorldClock() {}

    virtual uint32_t ProcessMs() = 0;
    virtual uint64_t CounterValue() = 0;
    virtual uint64_t CounterFrequency() = 0;
    virtual uint32_t TickCountMs() = 0;
    virtual void SleepMs(uint32_t ms) = 0;
};

// The platform layer's monotonic clock and sleep.
class SystemClock : public WorldClock
{
  public:
    uint32_t ProcessMs() override;
    uint64_t CounterValue() override;
    uint64_t CounterFrequency() override;
    uint32_t TickCountMs() override;
    void SleepMs(uint32_t ms) override;
};
