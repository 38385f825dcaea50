#pragma once

// The random numbers of the particle simulation. The sequence is the engine's own and starts from the same
// state in every run (never from the clock), so that an emitter plays the same way on every platform, every
// run and in tests. One generator serves all emitters of the scene: the order in which they draw is part of
// what repeats.

#include <cstdint>

class ParticleRandom
{
  public:
    static constexpr uint32_t START_STATE = 1;

    // 0 to 32767: bits 16 to 30 of the state after state * 214013 + 2531011.
    int next()
    {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

    // A value from min up to max in steps of 1/255. Both ends are rounded to 1/255 first (halves to even);
    // when they round to the same step the result is min and no number is drawn.
    float draw(float min, float max);

    uint32_t state() const { return state_; }
    void reset() { state_ = START_STATE; }

  private:
    uint32_t state_ = START_STATE;
};
