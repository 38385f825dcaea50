#pragma once

// A whole texture file as the Texture resource receives it: an optional "EIM " header, then a DDS file or an
// image that stb_image decodes. The result describes every level the resource uploads; level offsets count
// from pixelBase, which points into the caller's block (DDS) or into the decoded pixels that the result owns.

#include "engine/render/formats/dds_reader.h"
#include "engine/render/formats/eim_header.h"
#include "engine/render/formats/image_decoder.h"

#include <cstdint>
#include <vector>

namespace formats
{

struct TextureFile
{
    bool hasEimHeader = false;
    EimHeader eim;
    bool fromDds = false; // false: decoded image, whose mipmaps the resource's flags decide
    int kind = TEXTURE_KIND_2D;
    TextureFormat format = TEXTURE_FORMAT_RGBA8;
    TexelData texelData = TEXEL_DATA_BYTES;
    uint32_t width = 0;
    uint32_t height = 0;
    bool hasMipmaps = false; // DDS: more than one level per face
    // Image size (the header's, else the texture's) and the second pair (the header's, else 0).
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    uint32_t secondWidth = 0;
    uint32_t secondHeight = 0;
    const uint8_t* pixelBase = nullptr;
    std::vector<TextureLevel> levels;
    DecodedPixels decoded;

    const uint8_t* levelBytes(const TextureLevel& level) const { return pixelBase + level.offset; }
};

// The errors of readDdsImage and decodeImage.
bool readTextureFile(const uint8_t* data, uint64_t size, TextureFile& file, FormatError& error);

} // namespace formats
