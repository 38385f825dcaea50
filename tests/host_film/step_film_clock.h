#pragma once

// A film clock that moves on by a fixed step at every reading and by the time asked at every sleep, and runs
// the actions the test scheduled for the film times it passes (key presses, screenshots), so a film plays
// frame by frame without waiting.

#include "engine/host/services/film/film_clock.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>

class StepFilmClock : public FilmClock
{
  public:
    // With a step of 0 the clock stands between sleeps. A player that reads a standing clock this often
    // without sleeping is polling it: the clock then moves on 1 ms a reading, so that the player still comes
    // to its frames, and most_readings_between_sleeps tells of it.
    static constexpr uint64_t POLLING_READINGS = 1000;

    uint64_t NowMs() override
    {
        ++readings_since_sleep;
        most_readings_between_sleeps = std::max(most_readings_between_sleeps, readings_since_sleep);
        MoveOn(step_ms == 0 && readings_since_sleep > POLLING_READINGS ? 1 : step_ms);
        return now_ms;
    }
    void SleepMs(uint32_t ms) override
    {
        readings_since_sleep = 0;
        MoveOn(ms);
    }
    // The action runs at the first reading at or after ms of film time (the film's first reading is 0).
    void At(uint64_t ms, std::function<void()> action) { actions.emplace(ms + step_ms, std::move(action)); }

    uint64_t now_ms = 0;
    uint64_t step_ms = 1;
    std::multimap<uint64_t, std::function<void()>> actions;
    uint64_t readings_since_sleep = 0;
    uint64_t most_readings_between_sleeps = 0;

  private:
    void MoveOn(uint64_t ms)
    {
        now_ms += ms;
        while (!actions.empty() && actions.begin()->first <= now_ms)
        {
            const std::function<void()> action = actions.begin()->second;
            actions.erase(actions.begin());
            action();
        }
    }
};
