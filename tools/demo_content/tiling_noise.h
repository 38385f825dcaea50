#pragma once

// Value noise that repeats across the edges of a texture: the lattice wraps at its period, so that a texture
// painted from it tiles without a seam. Deterministic for a seed, so that every build paints the same texels.

#include <cstdint>

namespace demo_content
{

class TilingNoise
{
  public:
    explicit TilingNoise(uint32_t seed) : seed_(seed) {}

    // Smooth noise in [0, 1] at (u, v) in texture units (0 to 1 across the texture), `cells` lattice cells
    // across.
    float smooth(float u, float v, int cells) const { return smooth(u, v, cells, cells); }
    // The same with cells_u cells across and cells_v down: stretched noise for grain and brushed metal.
    float smooth(float u, float v, int cells_u, int cells_v) const;
    // Several octaves of smooth noise from `cells` upwards, each twice as fine and half as strong; in [0, 1].
    float fractal(float u, float v, int cells, int octaves) const;
    // A hashed value in [0, 1] for a whole-number cell, for per-tile and per-plank variation.
    float cell(int x, int y) const;

  private:
    uint32_t seed_;
};

} // namespace demo_content
