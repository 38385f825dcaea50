/*
 * Builds BGRA pictures with their mipmap levels and turns them into the bytes of a DDS file.
 * Levels come from mipChain, which filters the BGRA texels with halve, or from engineLevels, which
 * uses the engine's HalveMipLevel on RGBA data and converts each level. Either list can go to
 * writeBgraDds, which puts a header before the texels.
 */
#include "tools/image_maker/dds_pixels.h"

#include "engine/render/device/mip_levels.h"

namespace image_maker
{

void Bgra::resize(uint32_t w, uint32_t h)
{
    width = w;
    height = h;
    // Discards any earlier contents: every texel becomes transparent black.
    texels.assign(static_cast<size_t>(w) * h * 4, 0);
}

// The position must lie inside the picture; it is not checked.
void Bgra::set(uint32_t x, uint32_t y, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    uint8_t* texel = &texels[(static_cast<size_t>(y) * width + x) * 4];
    texel[0] = b;
    texel[1] = g;
    texel[2] = r;
    texel[3] = a;
}

// Averages each 2 x 2 block per channel, rounding down: 10, 11, 11 and 11 give 10. An odd side
// loses its last row or column, so width 5 becomes 2.
Bgra halve(const Bgra& image)
{
    Bgra half;
    half.resize(image.width > 1 ? image.width / 2 : 1, image.height > 1 ? image.height / 2 : 1);
    for (uint32_t y = 0; y < half.height; ++y)
    {
        for (uint32_t x = 0; x < half.width; ++x)
        {
            for (int c = 0; c < 4; ++c)
            {
                unsigned sum = 0;
                for (uint32_t dy = 0; dy < 2; ++dy)
                {
                    for (uint32_t dx = 0; dx < 2; ++dx)
                    {
                        // A side of length 1 has no second texel, so its only one is read twice
                        // and the sum still has four terms.
                        const uint32_t sx = image.width > 1 ? x * 2 + dx : 0;
                        const uint32_t sy = image.height > 1 ? y * 2 + dy : 0;
                        sum += image.texels[(static_cast<size_t>(sy) * image.width + sx) * 4 + c];
                    }
                }
                half.texels[(static_cast<size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<uint8_t>(sum / 4);
            }
        }
    }
    return half;
}

// Runs until both sides are 1: 8 x 2 gives 4 x 1, 2 x 1 and 1 x 1, four levels with the top.
std::vector<Bgra> mipChain(const Bgra& top)
{
    std::vector<Bgra> chain{top};
    while (chain.back().width > 1 || chain.back().height > 1)
    {
        chain.push_back(halve(chain.back()));
    }
    return chain;
}

std::vector<Bgra> engineLevels(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgba)
{
    std::vector<Bgra> levels;
    std::vector<uint8_t> level = rgba;
    for (;;)
    {
        Bgra image;
        image.resize(width, height);
        for (size_t texel = 0; texel < level.size(); texel += 4)
        {
            // Swaps red and blue for the stored picture only; level itself stays RGBA for the next
            // halving.
            image.texels[texel] = level[texel + 2];
            image.texels[texel + 1] = level[texel + 1];
            image.texels[texel + 2] = level[texel];
            image.texels[texel + 3] = level[texel + 3];
        }
        levels.push_back(std::move(image));
        if (width == 1 && height == 1)
            return levels;
        // Needs the size of the current level, so width and height are halved only afterwards.
        level = HalveMipLevel(level.data(), static_cast<int>(width), static_cast<int>(height), 4);
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
    }
}

// levels must not be empty, since the first one sets the header's size. mipCount goes only into
// the header; the texels follow in the order given.
texture_writer::Bytes writeBgraDds(const std::vector<Bgra>& levels, uint32_t mipCount, bool cube,
                                   bool withAlpha)
{
    texture_writer::DdsSpec spec;
    spec.layout = withAlpha ? texture_writer::DDS_BGRA32 : texture_writer::DDS_BGRX32;
    spec.width = levels.front().width;
    spec.height = levels.front().height;
    spec.mipCount = mipCount;
    spec.cube = cube;
    // The writer's file holds numbered filler after its header; only the header is kept.
    const texture_writer::Bytes numbered = texture_writer::writeDds(spec);
    // A DDS file opens with a 4-byte mark and a 124-byte header, 128 bytes together.
    texture_writer::Bytes file(numbered.begin(), numbered.begin() + 128);
    for (const Bgra& level : levels)
    {
        file.insert(file.end(), level.texels.begin(), level.texels.end());
    }
    return file;
}

} // namespace image_maker
