#pragma once

// The demo's procedural surfaces: each pattern paints a square picture from two colours, a count (tiles,
// brick courses or planks across) and a seed. Every pattern but "flame" repeats across its edges, so that the
// models' world-anchored texture coordinates tile it without a seam.

#include "tools/image_maker/dds_pixels.h"

#include <cstdint>
#include <string>

namespace demo_content
{

struct Colour3
{
    float r = 0, g = 0, b = 0;
};

struct PatternSpec
{
    std::string
        pattern; // tiles, bricks, planks, grass, leaves, metal, rust, cloth, plain, embers, glow, flame
    int size = 256;
    Colour3 base, second;
    int count = 4;
    uint32_t seed = 1;
};

// True when the pattern name is one of the list above.
bool known_pattern(const std::string& pattern);

// The picture, rows from the first texel of the texture (v = 0) on.
image_maker::Bgra paint_pattern(const PatternSpec& spec);

} // namespace demo_content
