#pragma once

// Images that are not DDS files (JPEG, PNG, BMP, TGA, PSD, HDR), decoded through stb_image: HDR images to
// four 32-bit floats per texel (format Rgba16F), all others to four bytes per texel (format Rgba8).

#include "engine/render/formats/format_error.h"
#include "engine/render/formats/texture_format.h"

#include <cstdint>
#include <memory>

namespace formats
{

struct DecodedPixelsFree
{
    void operator()(void* pixels) const;
};
typedef std::unique_ptr<uint8_t, DecodedPixelsFree> DecodedPixels;

struct DecodedImage
{
    TextureFormat format = TEXTURE_FORMAT_RGBA8;
    TexelData texelData = TEXEL_DATA_BYTES;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t size = 0; // bytes of pixels
    DecodedPixels pixels;
};

// Error: "Invalid image format (" + the decoder's reason + ")".
bool decodeImage(const uint8_t* data, uint64_t size, DecodedImage& image, FormatError& error);

} // namespace formats
