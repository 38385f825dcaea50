#pragma once

// What the parts of a synthesised sound add into: the wave being made (sound_synth.h), which a looping sound
// wraps round, so that a part running past its end goes on at its start.

#include "tools/demo_content/sound_synth.h"

#include <algorithm>
#include <cmath>

namespace demo_content
{

class Mixer
{
  public:
    explicit Mixer(SoundWave& wave) : wave_(wave) {}

    size_t size() const { return wave_.samples.size(); }
    bool loop() const { return wave_.loop; }
    float seconds() const { return static_cast<float>(size()) / SAMPLE_RATE; }
    void add(long index, float value)
    {
        const long n = static_cast<long>(size());
        if (wave_.loop)
            index = ((index % n) + n) % n;
        if (index >= 0 && index < n)
            wave_.samples[static_cast<size_t>(index)] += value;
    }
    // A rate that turns whole cycles over a looping wave's length.
    double cyclic(double hz) const
    {
        if (!wave_.loop)
            return hz;
        const double cycles = std::max(1.0, std::round(hz * seconds()));
        return cycles / seconds();
    }
    std::vector<float>& samples() { return wave_.samples; }

  private:
    SoundWave& wave_;
};

} // namespace demo_content
