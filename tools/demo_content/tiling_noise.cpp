/*
 * Hashes lattice corners to fixed values, blends the four around a point, and sums finer layers of
 * that blend. The result depends only on the seed and the arguments.
 */
#include "tools/demo_content/tiling_noise.h"

#include <cmath>

namespace demo_content
{

namespace
{

uint32_t mix(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7feb352dU;
    value ^= value >> 15;
    value *= 0x846ca68bU;
    value ^= value >> 16;
    return value;
}

int wrap(int value, int period)
{
    // % keeps the sign of value, so -1 with period 4 gives -1 and is lifted to 3.
    const int r = value % period;
    return r < 0 ? r + period : r;
}

float fade(float t)
{
    return t * t * (3.0f - 2.0f * t);
}

} // namespace

float TilingNoise::cell(int x, int y) const
{
    const uint32_t h =
        mix(static_cast<uint32_t>(x) * 73856093U ^ static_cast<uint32_t>(y) * 19349663U ^ seed_);
    return static_cast<float>(h & 0xFFFFFF) / static_cast<float>(0xFFFFFF);
}

float TilingNoise::smooth(float u, float v, int cells_u, int cells_v) const
{
    const float x = u * cells_u, y = v * cells_v;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = fade(x - x0), fy = fade(y - y0);
    // The last cell borrows the first one's corners, which closes the seam: with 4 cells, u = 0.9
    // lies between columns 3 and 0.
    const int xa = wrap(x0, cells_u), xb = wrap(x0 + 1, cells_u);
    const int ya = wrap(y0, cells_v), yb = wrap(y0 + 1, cells_v);
    const float a = cell(xa, ya), b = cell(xb, ya), c = cell(xa, yb), d = cell(xb, yb);
    return (a + (b - a) * fx) * (1.0f - fy) + (c + (d - c) * fx) * fy;
}

float TilingNoise::fractal(float u, float v, int cells, int octaves) const
{
    float sum = 0, weight = 1, total = 0;
    for (int octave = 0; octave < octaves; ++octave)
    {
        sum += smooth(u, v, cells << octave) * weight;
        total += weight;
        weight *= 0.5f;
    }
    // Four octaves weigh 1 + 0.5 + 0.25 + 0.125 = 1.875, and dividing by that keeps the result in
    // [0, 1]. octaves must be at least 1, or this is 0 / 0.
    return sum / total;
}

} // namespace demo_content
