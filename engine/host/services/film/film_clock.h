#pragma once

// The clock a film is paced by, and the sleep until its next frame is due. Films run against the monotonic
// clock; tests hand the player a clock they step, so pacing, subtitles and skipping are tested frame by frame
// without waiting.

#include <cstdint>

class FilmClock
{
  public:
    virtual ~FilmClock() = default;
    // Milliseconds since an arbitrary fixed point; only differences are used.
    virtual uint64_t NowMs() = 0;
    // Blocks for at least ms milliseconds.
    virtual void SleepMs(uint32_t ms) = 0;
};

// The platform's monotonic clock and sleep.
class MonotonicFilmClock : public FilmClock
{
  public:
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
};
