#pragma once

// Kinds (resource parameter 701) and texel formats (702) of textures, and the byte size of one image level,
// the rule the texture readers check file data against.

#include <cstdint>

namespace formats
{

// Texture kinds (resource parameter 701).
enum TextureKind
{
    TEXTURE_KIND_2D = 0,
    TEXTURE_KIND_CUBE = 1,
};

enum TextureFormat
{
    TEXTURE_FORMAT_LUMINANCE8 = 1900,
    TEXTURE_FORMAT_RGB8 = 1901,
    TEXTURE_FORMAT_BGR8 = 1902,
    TEXTURE_FORMAT_RGBX8 = 1903,
    TEXTURE_FORMAT_BGRX8 = 1904,
    TEXTURE_FORMAT_RGBA8 = 1905,
    TEXTURE_FORMAT_BGRA8 = 1906,
    TEXTURE_FORMAT_DXT1 = 1907,
    TEXTURE_FORMAT_DXT3 = 1908,
    TEXTURE_FORMAT_DXT5 = 1909,
    TEXTURE_FORMAT_RGBA16F = 1910,
    TEXTURE_FORMAT_RGBA32F = 1911,
};

// What the bytes of a level hold, so that the upload names the matching data type. Rgba16F levels come as
// half floats from DDS files and as 32-bit floats from decoded HDR images.
enum TexelData
{
    TEXEL_DATA_BYTES = 0,
    TEXEL_DATA_HALF_FLOATS = 1,
    TEXEL_DATA_FLOATS = 2,
};

// Bytes of one level of width x height; false when the format is unknown or the size does not fit in 64 bits.
bool textureLevelBytes(int format, uint64_t width, uint64_t height, uint64_t& bytes);

// The number of levels a full chain of a width x height top level has: floor(log2(max(width, height))) + 1,
// and 1 for an empty size.
uint32_t maxMipLevels(uint32_t width, uint32_t height);

} // namespace formats
