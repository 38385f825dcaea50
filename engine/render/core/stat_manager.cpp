/*
 * Keeps three wrapping counters and two timers behind numeric ids. incStat adds to the counters
 * and the frame time, getStat reads a value and can clear it in the same call, and endFrame
 * replaces the frame time with a fresh measurement.
 */
#include "engine/render/core/stat_manager.h"

#include "engine/render/core/option_rounding.h"

StatManager::StatManager(Timer::CounterFunction counter, int64_t frequency)
    : frameTimer_(counter, frequency), customTimer_(counter, frequency)
{
}

namespace
{

float TakeCount(uint32_t& count, bool reset)
{
    // A float holds every whole number only up to 2^24, so a count of 16777217 reads as 16777216.
    const float value = static_cast<float>(count);
    if (reset)
        count = 0;
    return value;
}

} // namespace

float StatManager::getStat(int id, bool reset)
{
    switch (id)
    {
    case StatTriangles:
        return TakeCount(triangles_, reset);
    case StatDrawCalls:
        return TakeCount(drawCalls_, reset);
    case StatLightPasses:
        return TakeCount(lightPasses_, reset);
    case StatFrameTime:
    {
        const float value = frameTime_;
        if (reset)
            frameTime_ = 0.0f;
        return value;
    }
    case StatCustomTimer:
    {
        const float value = static_cast<float>(customTimer_.getElapsed());
        if (reset)
            customTimer_.reset();
        return value;
    }
    default:
        return 0.0f;
    }
}

void StatManager::incStat(int id, float value)
{
    // Counts wrap at 2^32 like the unsigned counters they are.
    const uint32_t step = static_cast<uint32_t>(static_cast<uint64_t>(RoundToInt64(value)));
    switch (id)
    {
    case StatTriangles:
        // A value of -1 arrives as the step 4294967295, and the wrapping sum lowers the count by
        // one.
        triangles_ += step;
        break;
    case StatDrawCalls:
        drawCalls_ += step;
        break;
    case StatLightPasses:
        lightPasses_ += step;
        break;
    case StatFrameTime:
        frameTime_ += value;
        break;
    default:
        break;
    }
}

bool StatManager::endFrame()
{
    // Drops whatever incStat added, leaving the timer's milliseconds alone. They stay 0 unless the
    // timer was started through frameTimer().
    frameTime_ = 0.0f;
    frameTime_ += static_cast<float>(frameTimer_.getElapsed());
    frameTimer_.reset();
    return true;
}
