#include "engine/render/device/mip_levels.h"

#include <algorithm>
#include <cstddef>

std::vector<uint8_t> HalveMipLevel(const uint8_t* texels, int width, int height, int channels)
{
    const int half_width = std::max(1, width / 2);
    const int half_height = std::max(1, height / 2);
    // Where the level above is one texel wide (or high), both texels of a pair are that one.
    const size_t step_x = width > 1 ? static_cast<size_t>(channels) : 0;
    const size_t step_y = height > 1 ? static_cast<size_t>(width) * static_cast<size_t>(channels) : 0;
    std::vector<uint8_t> half(static_cast<size_t>(half_width) * static_cast<size_t>(half_height) *
                              static_cast<size_t>(channels));
    uint8_t* out = half.data();
    for (int y = 0; y < half_height; ++y)
    {
        const uint8_t* row = texels + static_cast<size_t>(std::min(2 * y, height - 1)) *
                                          static_cast<size_t>(width) * static_cast<size_t>(channels);
        for (int x = 0; x < half_width; ++x)
        {
            const uint8_t* texel =
                row + static_cast<size_t>(std::min(2 * x, width - 1)) * static_cast<size_t>(channels);
            for (int c = 0; c < channels; ++c)
            {
                const unsigned sum =
                    texel[c] + texel[c + step_x] + texel[c + step_y] + texel[c + step_x + step_y];
                *out++ = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}
