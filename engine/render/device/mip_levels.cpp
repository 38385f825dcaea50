#include "engine/render/device/mip_levels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

// The two by two texels of each texel below start at twice its column and row; where the level above is a
// single texel wide (or high) the step to the second one is 0, so that a pair is that texel twice. No texel
// is read past the level either way. The channel count is fixed per instance, so that the compiler unrolls
// the channels and works on whole rows of them at once.
template <int kChannels>
void HalveRows(const uint8_t* texels, int width, int height, int channels, uint8_t* out)
{
    const int count = kChannels != 0 ? kChannels : channels;
    const size_t texel_bytes = static_cast<size_t>(count);
    const size_t row_bytes = static_cast<size_t>(width) * texel_bytes;
    const size_t step_x = width > 1 ? texel_bytes : 0;
    const size_t step_y = height > 1 ? row_bytes : 0;
    const int half_width = std::max(1, width / 2);
    const int half_height = std::max(1, height / 2);
    for (int y = 0; y < half_height; ++y)
    {
        const uint8_t* top = texels + 2 * static_cast<size_t>(y) * row_bytes;
        const uint8_t* bottom = top + step_y;
        for (int x = 0; x < half_width; ++x)
        {
            const size_t left = 2 * static_cast<size_t>(x) * texel_bytes;
            const size_t right = left + step_x;
            for (int c = 0; c < count; ++c)
            {
                const unsigned sum = top[left + c] + top[right + c] + bottom[left + c] + bottom[right + c];
                *out++ = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
}

// Four channels: each texel is one 32-bit word, and the channels are summed two at a time in its 16-bit
// halves (four bytes and the rounding add up to at most 1022), which gives the same rounded means.
void HalveRowsOfWords(const uint8_t* texels, int width, int height, uint8_t* out)
{
    const uint32_t kLanes = 0x00FF00FFu;
    const uint32_t kRounding = 0x00020002u;
    const size_t row_bytes = static_cast<size_t>(width) * 4;
    const size_t step_x = width > 1 ? 4 : 0;
    const size_t step_y = height > 1 ? row_bytes : 0;
    const int half_width = std::max(1, width / 2);
    const int half_height = std::max(1, height / 2);
    for (int y = 0; y < half_height; ++y)
    {
        const uint8_t* top = texels + 2 * static_cast<size_t>(y) * row_bytes;
        const uint8_t* bottom = top + step_y;
        for (int x = 0; x < half_width; ++x)
        {
            const size_t left = 8 * static_cast<size_t>(x);
            uint32_t a = 0;
            uint32_t b = 0;
            uint32_t c = 0;
            uint32_t d = 0;
            std::memcpy(&a, top + left, 4);
            std::memcpy(&b, top + left + step_x, 4);
            std::memcpy(&c, bottom + left, 4);
            std::memcpy(&d, bottom + left + step_x, 4);
            const uint32_t even =
                ((a & kLanes) + (b & kLanes) + (c & kLanes) + (d & kLanes) + kRounding) >> 2;
            const uint32_t odd =
                ((a >> 8 & kLanes) + (b >> 8 & kLanes) + (c >> 8 & kLanes) + (d >> 8 & kLanes) + kRounding)
                << 6;
            const uint32_t mean = (even & kLanes) | (odd & ~kLanes);
            std::memcpy(out, &mean, 4);
            out += 4;
        }
    }
}

} // namespace

std::vector<uint8_t> HalveMipLevel(const uint8_t* texels, int width, int height, int channels)
{
    const size_t half_texels =
        static_cast<size_t>(std::max(1, width / 2)) * static_cast<size_t>(std::max(1, height / 2));
    std::vector<uint8_t> half(half_texels * static_cast<size_t>(channels));
    switch (channels)
    {
    case 4:
        HalveRowsOfWords(texels, width, height, half.data());
        break;
    case 3:
        HalveRows<3>(texels, width, height, channels, half.data());
        break;
    case 1:
        HalveRows<1>(texels, width, height, channels, half.data());
        break;
    default:
        HalveRows<0>(texels, width, height, channels, half.data());
        break;
    }
    return half;
}
