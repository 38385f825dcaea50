#include "engine/render/device/mip_levels.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

// Hands mean each texel below with the two by two texels above it (the upper pair first), which start at
// twice its column and row. Where the level above is a single texel wide (or high) the step to the second
// of a pair is 0, so that the pair is that texel twice; no texel is read past the level either way.
template <typename Mean>
void HalveLevel(const uint8_t* texels, int width, int height, size_t texel_bytes, uint8_t* out, Mean mean)
{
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
            mean(out, top + left, top + left + step_x, bottom + left, bottom + left + step_x);
            out += texel_bytes;
        }
    }
}

// The rounded mean of each channel. The channel count is fixed per instance (0: channels), so that the
// compiler unrolls the channels.
template <int kChannels>
void HalveBytes(const uint8_t* texels, int width, int height, int channels, uint8_t* out)
{
    const int count = kChannels != 0 ? kChannels : channels;
    HalveLevel(texels, width, height, static_cast<size_t>(count), out,
               [&](uint8_t* mean, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d)
               {
                   for (int i = 0; i < count; ++i)
                       mean[i] = static_cast<uint8_t>((a[i] + b[i] + c[i] + d[i] + 2u) / 4);
               });
}

// Four channels: each texel is one 32-bit word, and the channels are summed two at a time in its 16-bit
// halves (four bytes and the rounding add up to at most 1022), which gives the same rounded means.
void HalveWords(const uint8_t* texels, int width, int height, uint8_t* out)
{
    HalveLevel(texels, width, height, 4, out,
               [](uint8_t* mean, const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d)
               {
                   const uint32_t kLanes = 0x00FF00FFu;
                   const uint32_t kRounding = 0x00020002u;
                   uint32_t words[4] = {};
                   std::memcpy(&words[0], a, 4);
                   std::memcpy(&words[1], b, 4);
                   std::memcpy(&words[2], c, 4);
                   std::memcpy(&words[3], d, 4);
                   uint32_t even = kRounding;
                   uint32_t odd = kRounding;
                   for (uint32_t word : words)
                   {
                       even += word & kLanes;
                       odd += word >> 8 & kLanes;
                   }
                   const uint32_t result = (even >> 2 & kLanes) | (odd << 6 & ~kLanes);
                   std::memcpy(mean, &result, 4);
               });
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
        HalveWords(texels, width, height, half.data());
        break;
    case 3:
        HalveBytes<3>(texels, width, height, channels, half.data());
        break;
    case 1:
        HalveBytes<1>(texels, width, height, channels, half.data());
        break;
    default:
        HalveBytes<0>(texels, width, height, channels, half.data());
        break;
    }
    return half;
}
