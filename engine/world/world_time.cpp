// Run states and the world's clocks.

#include "engine/world/world.h"

#include "engine/host/base/engine_trace.h"
#include "engine/host/services/core_render.h"

void World::Play(bool keep)
{
    const bool was_paused = paused_;
    if (paused_)
    {
        clock_offset_ += clock_->ProcessMs() - pause_start_;
        paused_ = false;
        // Twice, so that the first frame's step is small.
        UpdateGameTime();
        UpdateGameTime();
        ResumeSounds();
    }
    else
    {
        UpdateGameTime();
        UpdateGameTime();
        SweepEntities(7);
        if (!keep)
        {
            for (size_t i = 0; i < kinds_.size(); ++i)
            {
                kinds_[i]->StoreInitialValues();
            }
            StoreInitialValues(root_.get());
        }
    }
    running_ = true;
    if (!keep)
    {
        StartGameShell(was_paused);
    }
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
    pause_start_ = clock_->ProcessMs();
    PauseSounds();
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
    if (task_player_)
    {
        task_player_->DropAllTasks();
    }
    FreeGameSaves();
    save_file_count_ = 0;
    StopSounds();
    if (!keep_shell)
    {
        ResetGameShell();
    }
    // By index: a kind's restore may not add kinds, but handlers of later steps may.
    for (size_t i = 0; i < kinds_.size(); ++i)
    {
        kinds_[i]->RestoreInitialValues();
    }
    RestoreInitialValues(root_.get());
    SendEntityEvent(root_.get(), ENTITY_EVENT_RESTORE_FLAGS);
    ForgetCameraChain();
    if (!keep_shell)
    {
        Frame(true);
        SweepEntities(7);
        SweepEntities(5);
        SendEntityEvent(root_.get(), ENTITY_EVENT_PRESENCE);
    }
    TraceLine("world stopped");
}

void World::UpdateGameTime()
{
    const uint32_t now = clock_->ProcessMs();
    const uint32_t raw = now - clock_offset_;
    const uint32_t delta = raw - game_time_;
    const uint32_t scaled = static_cast<uint32_t>(static_cast<double>(delta) * time_scale_);
    const uint32_t old_time = game_time_;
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
    uint64_t elapsed = clock_->CounterValue() - counter_start_;
    const uint64_t ms = ScaleCount(elapsed, 1000, counter_frequency_);
    const int32_t drift =
        static_cast<int32_t>(tick_count_at_start_ + static_cast<uint32_t>(ms) - clock_->TickCountMs());
    if (drift < -100 || drift > 100)
    {
        const int64_t jump = static_cast<int64_t>(elapsed - last_elapsed_count_);
        const int64_t correction =
            static_cast<int64_t>(drift) * static_cast<int64_t>(counter_frequency_) / 1000;
        const int64_t step = jump < correction ? jump : correction;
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
        clock_->SleepMs(4);
        t = static_cast<uint32_t>(GetTimeMicroseconds());
    }
    const uint32_t elapsed = t - last_frame_time_;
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

// The sound channels follow the run state; an engine without a sound device has nothing to pause, resume
// or stop.
void World::PauseSounds()
{
    if (core_ != nullptr && core_->GetSound() != nullptr)
        core_->GetSound()->PauseSources();
}

void World::ResumeSounds()
{
    if (core_ != nullptr && core_->GetSound() != nullptr)
        core_->GetSound()->UnpauseSources();
}

void World::StopSounds()
{
    if (core_ != nullptr && core_->GetSound() != nullptr)
        core_->GetSound()->StopAllSources();
}
