#pragma once

// DDS files with real pixels: the texture writer's header for the layout, followed by the caller's levels.

#include "tools/texture_writer/texture_writer.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace image_maker
{

// One image of 8-bit BGRA texels, rows from the first in memory.
struct Bgra
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> texels; // width x height x 4, blue, green, red, alpha

    void resize(uint32_t w, uint32_t h);
    void set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);
};

// The next smaller level of a mipmap chain: each texel the mean of a 2 x 2 block.
Bgra halve(const Bgra& image);

// A 32-bit DDS (with alpha when withAlpha, else the fourth byte ignored) of the images, which are the levels
// of every face in the file's order: for a cube map six faces, each with mipCount levels.
texture_writer::Bytes writeBgraDds(const std::vector<Bgra>& levels, uint32_t mipCount, bool cube,
                                   bool withAlpha);

// A whole mipmap chain from the top level down to 1 x 1.
std::vector<Bgra> mipChain(const Bgra& top);

// The chain of an 8-bit RGBA image (rows packed) as the engine averages the levels below an image it
// decoded, down to 1 x 1, as BGRA: a picture shown early comes with its levels ready, and a decode and a
// mipmap pass would hold up its first frame; the engine's own averaging keeps them the same texels.
std::vector<Bgra> engineLevels(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba);

} // namespace image_maker
