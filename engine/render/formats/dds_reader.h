#pragma once

// DDS files: uncompressed 24- and 32-bit BGR(A), DXT1/3/5, four 16-bit or four 32-bit floats, 2D textures and
// cube maps, each with an optional mipmap chain. The reader only plans: it checks the header and that every
// level of every face lies inside the data, and lists where each level's bytes are. Nothing is uploaded here.

#include "engine/render/formats/format_error.h"
#include "engine/render/formats/texture_format.h"

#include <cstdint>
#include <vector>

namespace formats
{

// One image level of one face; offset is counted from the start of the block given to the reader.
struct TextureLevel
{
    uint32_t face = 0; // 0 for 2D; cube faces +X, -X, +Y, -Y, +Z, -Z as 0 to 5
    uint32_t level = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    uint64_t offset = 0;
    uint64_t size = 0;
};

struct DdsImage
{
    int kind = TEXTURE_KIND_2D;
    TextureFormat format = TEXTURE_FORMAT_RGBA8;
    TexelData texelData = TEXEL_DATA_BYTES;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t mipCount = 1; // levels per face that the file holds
    bool hasMipmaps = false;
    // Face by face, each from the largest level: the levels GL takes, at most the full chain per face (the
    // 1 x 1 levels a file holds beyond it are checked against the data, not listed).
    std::vector<TextureLevel> levels;
};

// True when a block is taken as a DDS file: at least 129 bytes that begin with "DDS ".
bool isDdsFile(const uint8_t* data, uint64_t size);

// Reads a block that isDdsFile accepts. Errors: "Invalid DDS header", "Unsupported DDS texture type",
// "Unsupported DDS pixel format", "Corrupt DDS" (a level that does not fit in the data or a size that
// overflows).
bool readDdsImage(const uint8_t* data, uint64_t size, DdsImage& image, FormatError& error);

} // namespace formats
