#pragma once

// The frame statistics that getStat reads and the renderer counts.

#include "engine/render/core/timer.h"

#include <cstdint>

enum EngineStat
{
    StatTriangles = 100,   // triangles drawn since the last reset
    StatDrawCalls = 101,   // draw calls since the last reset
    StatLightPasses = 102, // light passes since the last reset
    StatFrameTime = 103,   // milliseconds of the last frame, set by endFrame
    StatCustomTimer = 104, // elapsed milliseconds of the custom timer (nothing starts it)
};

class StatManager
{
  public:
    StatManager() = default;
    // Both timers on the given counter (tests pass their own).
    StatManager(Timer::CounterFunction counter, int64_t frequency);

    // The value of a statistic, and with reset that statistic back to 0; unknown ids read 0.
    float getStat(int id, bool reset);
    // The counts take value rounded to the nearest integer; the frame time adds value; other ids are ignored.
    void incStat(int id, float value);
    // The frame time becomes the milliseconds since the previous endFrame and the frame timer restarts.
    bool endFrame();

    Timer& frameTimer() { return frameTimer_; }

  private:
    uint32_t triangles_ = 0;
    uint32_t drawCalls_ = 0;
    uint32_t lightPasses_ = 0;
    float frameTime_ = 0.0f;
    Timer frameTimer_;
    Timer customTimer_;
};
