/*
 * Computes the byte size of an image level with overflow-checked products, and the length of a
 * full mipmap chain by repeated halving.
 */
#include "engine/render/formats/texture_format.h"

namespace formats
{

namespace
{

bool multiply(uint64_t a, uint64_t b, uint64_t& product)
{
    return !__builtin_mul_overflow(a, b, &product);
}

} // namespace

// When this returns false, bytes must not be used: on overflow the builtin still stores the
// wrapped product.
bool textureLevelBytes(int format, uint64_t width, uint64_t height, uint64_t& bytes)
{
    // Bytes per 4 x 4 block for the DXT formats, bytes per texel for the others.
    uint64_t unit = 0;
    switch (format)
    {
    case TEXTURE_FORMAT_DXT1:
        unit = 8;
        break;
    case TEXTURE_FORMAT_DXT3:
    case TEXTURE_FORMAT_DXT5:
        unit = 16;
        break;
    case TEXTURE_FORMAT_LUMINANCE8:
        unit = 1;
        break;
    case TEXTURE_FORMAT_RGB8:
    case TEXTURE_FORMAT_BGR8:
        unit = 3;
        break;
    case TEXTURE_FORMAT_RGBX8:
    case TEXTURE_FORMAT_BGRX8:
    case TEXTURE_FORMAT_RGBA8:
    case TEXTURE_FORMAT_BGRA8:
        unit = 4;
        break;
    case TEXTURE_FORMAT_RGBA16F:
        unit = 8;
        break;
    case TEXTURE_FORMAT_RGBA32F:
        unit = 16;
        break;
    default:
        return false;
    }
    const bool blocks =
        format == TEXTURE_FORMAT_DXT1 || format == TEXTURE_FORMAT_DXT3 || format == TEXTURE_FORMAT_DXT5;
    // Rounds up without adding 3 first, which could wrap for huge sizes. A 5 x 5 DXT1 level has 2
    // x 2 blocks of 8 bytes, so 32 bytes.
    const uint64_t across = blocks ? width / 4 + (width % 4 != 0) : width;
    const uint64_t down = blocks ? height / 4 + (height % 4 != 0) : height;
    uint64_t count = 0;
    return multiply(across, down, count) && multiply(count, unit, bytes);
}

uint32_t maxMipLevels(uint32_t width, uint32_t height)
{
    uint32_t largest = width > height ? width : height;
    uint32_t levels = 1;
    // For 256 x 64, 256 is halved eight times, which gives 9 levels.
    while (largest > 1)
    {
        largest >>= 1;
        ++levels;
    }
    return levels;
}

} // namespace formats
