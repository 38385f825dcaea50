#pragma once

// The mipmap levels below an image of byte channels, made on the processor. A driver that renders in
// software makes a texture's levels by drawing each from the one above, and the first such drawing of a
// kind of texture compiles the shaders it draws with: at start that cost more than everything else the
// engine does before its first frame. Averaging the bytes here gives the same levels.

#include <cstdint>
#include <vector>

// The level below one of width x height texels of channels bytes each, rows packed: half as wide and as high
// (never below 1), each texel the rounded mean of the two by two texels it covers (of the one or two, where
// the level above is a single texel wide or high). An odd last column or row of the level above is left out.
std::vector<uint8_t> HalveMipLevel(const uint8_t* texels, int width, int height, int channels);
