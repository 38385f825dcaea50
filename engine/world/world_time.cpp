// Run states and the world's clocks.

#include "engine/world/world.h"

#include "engine/host/engine_trace.h"
#include "engine/host/key_state.h"
#include "platform/clock.h"

void World::Play(bool keep)
{
    (void)keep;
    if (paused_)
    {
        clock_offset_ += static_cast<uint32_t>(ProcessClockMs()) - pause_start_;
        paused_ = false;
    }
    // Twice, so that the first frame's step is small.
    UpdateGameTime();
    UpdateGameTime();
    running_ = true;
    TraceLine("world running");
}

void World::Pause()
{
    if (paused_ || !running_)
    {
        return;
    }
    paused_ = true;
    running_ = false;
    pause_start_ = static_cast<uint32_t>(ProcessClockMs());
    TraceLine("world paused");
}

void World::Stop(bool keep_shell)
{
    if (!paused_ && !running_)
    {
        return;
    }
    paused_ = false;
    running_ = false;
    if (!keep_shell)
    {
        Frame(true);
    }
    TraceLine("world stopped");
}

void World::UpdateGameTime()
{
    uint32_t now = static_cast<uint32_t>(ProcessClockMs());
    uint32_t raw = now - clock_offset_;
    uint32_t delta = raw - game_time_;
    uint32_t scaled = static_cast<uint32_t>(static_cast<float>(delta) * time_scale_);
    uint32_t old_time = game_time_;
    clock_offset_ += delta - scaled;
    game_time_ = now - clock_offset_;
    game_step_ = game_time_ - old_time;
    if (game_step_ == 0)
    {
        game_step_ = 1;
    }
}

uint64_t ScaleCount(uint64_t count, uint64_t per_second, uint64_t frequency)
{
    return count / frequency * per_second + count % frequency * per_second / frequency;
}

uint64_t World::GetTimeMicroseconds()
{
    // The counter is corrected against the tick count when the two drift more than 100 ms apart.
    uint64_t elapsed = static_cast<uint64_t>(platform::CounterValue()) - counter_start_;
    uint64_t ms = ScaleCount(elapsed, 1000, counter_frequency_);
    int32_t drift =
        static_cast<int32_t>(tick_count_at_start_ + static_cast<uint32_t>(ms) - platform::TickCountMs());
    if (drift < -100 || drift > 100)
    {
        int64_t jump = static_cast<int64_t>(elapsed - last_elapsed_count_);
        int64_t correction = static_cast<int64_t>(drift) * static_cast<int64_t>(counter_frequency_) / 1000;
        int64_t step = jump < correction ? jump : correction;
        counter_start_ += static_cast<uint64_t>(step);
        elapsed -= static_cast<uint64_t>(step);
    }
    last_elapsed_count_ = elapsed;
    return ScaleCount(elapsed, 1000000, counter_frequency_);
}

void World::MeasureFrame()
{
    uint32_t t = static_cast<uint32_t>(GetTimeMicroseconds());
    if (t - last_frame_time_ < 5000)
    {
        platform::SleepMs(4);
        t = static_cast<uint32_t>(GetTimeMicroseconds());
    }
    uint32_t elapsed = t - last_frame_time_;
    rate_ring_[ring_index_] = static_cast<float>(1000000.0 / (static_cast<double>(elapsed) + 0.1));
    ring_index_ = (ring_index_ + 1) % 8;
    last_frame_time_ = t;
    float sum = 0.0f;
    for (float rate : rate_ring_)
    {
        sum += rate;
    }
    average_rate_ = sum * 0.125f;
}
