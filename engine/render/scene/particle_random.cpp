#include "engine/render/scene/particle_random.h"

#include <cmath>
#include <cstdint>

namespace
{

// value x 255 rounded to the nearest integer, halves to even, as a 32-bit int. A value beyond the int range
// (or not a number) becomes the lowest int, as the processor's own conversion reports it.
int32_t steps255(float value)
{
    const double scaled = std::nearbyint(static_cast<double>(value * 255.0f));
    if (!(scaled >= -2147483648.0 && scaled <= 2147483647.0))
        return INT32_MIN;
    return static_cast<int32_t>(scaled);
}

} // namespace

float ParticleRandom::draw(float min, float max)
{
    // The difference wraps like the 32-bit subtraction it stands for.
    const int32_t span =
        static_cast<int32_t>(static_cast<uint32_t>(steps255(max)) - static_cast<uint32_t>(steps255(min)));
    if (span == 0)
        return min;
    // next() is never negative, so the remainder is not either, whatever the sign of the span.
    const int remainder = next() % span;
    return min + static_cast<float>(remainder) / 255.0f;
}
