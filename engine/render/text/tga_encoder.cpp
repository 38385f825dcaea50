// encodeTgaImage: raw pixels wrapped in an uncompressed true-colour TGA, rows from the bottom, for
// screenshots.

#include "engine/render/api/render_api.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace
{

const int TGA_HEADER_SIZE = 18;
const int TGA_MAX_EDGE = 65535; // the header holds each edge in 16 bits

void putU16(uint8_t* at, int value)
{
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

} // namespace

bool encodeTgaImage(const void* pixels, int width, int height, int bitsPerPixel, void** data, int* dataSize)
{
    if (pixels == nullptr || data == nullptr || dataSize == nullptr)
        return false;
    *data = nullptr;
    *dataSize = 0;
    if (bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    // Edges the header cannot hold, or an image too large for the int size, are refused.
    if (width < 1 || width > TGA_MAX_EDGE || height < 1 || height > TGA_MAX_EDGE)
        return false;
    const int64_t pixelBytes = static_cast<int64_t>(bitsPerPixel / 8) * width * height;
    if (pixelBytes > INT32_MAX - TGA_HEADER_SIZE)
        return false;
    uint8_t* image = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(pixelBytes) + TGA_HEADER_SIZE));
    if (image == nullptr)
        return false;
    std::memset(image, 0, TGA_HEADER_SIZE);
    image[2] = 2; // uncompressed true-colour
    putU16(image + 12, width);
    putU16(image + 14, height);
    image[16] = static_cast<uint8_t>(bitsPerPixel);
    std::memcpy(image + TGA_HEADER_SIZE, pixels, static_cast<size_t>(pixelBytes));
    *data = image;
    *dataSize = static_cast<int>(pixelBytes) + TGA_HEADER_SIZE;
    return true;
}
