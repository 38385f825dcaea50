#pragma once

// A film clock that moves on by a fixed step at every reading and runs the actions the test scheduled for
// the film times it passes (key presses, screenshots), so a film plays frame by frame without waiting.

#include "engine/host/services/film/film_clock.h"

#include <cstdint>
#include <functional>
#include <map>

class StepFilmClock : public FilmClock
{
  public:
    uint64_t NowMs() override
    {
        now_ms += step_ms;
        while (!actions.empty() && actions.begin()->first <= now_ms)
        {
            const std::function<void()> action = actions.begin()->second;
            actions.erase(actions.begin());
            action();
        }
        return now_ms;
    }
    // The action runs at the first reading at or after ms of film time (the film's first reading is 0).
    void At(uint64_t ms, std::function<void()> action) { actions.emplace(ms + step_ms, std::move(action)); }

    uint64_t now_ms = 0;
    uint64_t step_ms = 1;
    std::multimap<uint64_t, std::function<void()>> actions;
};
