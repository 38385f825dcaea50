/*
 * Accumulates milliseconds from a counter. While running, getElapsed adds the time since
 * startTime_ to elapsed_ and moves startTime_ to now, so repeated reads count no span twice.
 */
#include "engine/render/core/timer.h"

#include "platform/clock.h"

Timer::Timer() : Timer(platform::CounterValue, platform::CounterFrequency()) {}

Timer::Timer(CounterFunction counter, int64_t frequency) : counter_(counter), frequency_(frequency) {}

void Timer::start()
{
    if (running_)
        return;
    startTime_ = getTime();
    running_ = true;
}

void Timer::reset()
{
    elapsed_ = 0.0;
    if (running_)
        startTime_ = getTime();
}

double Timer::getElapsed()
{
    if (running_)
    {
        const double now = getTime();
        elapsed_ += now - startTime_;
        startTime_ = now;
    }
    return elapsed_;
}

double Timer::getTime() const
{
    if (frequency_ <= 0)
        return 0.0;
    // At frequency 10000000 a counter of 25000 gives 2.5 ms.
    return static_cast<double>(counter_()) / static_cast<double>(frequency_) * 1000.0;
}
