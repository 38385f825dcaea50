#pragma once

// The optional "EIM " header in front of a texture file (or of a font's image): the size of the part of the
// texture that holds the picture, and for version 2 a second size pair. Little-endian:
//   0 magic "EIM ", 4 version (u16), 6 unused (u16), 8 length of the image data after a 20-byte header (u32),
//   12 image width, 16 image height (u32), and for version 2: 20 second width, 24 second height (u32).

#include <cstdint>

namespace formats
{

struct EimHeader
{
    uint16_t version = 0;
    uint32_t dataLength = 0;
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
    // Version 2 only; other versions copy the image size here.
    uint32_t secondWidth = 0;
    uint32_t secondHeight = 0;
    // Bytes the header takes: 28 for a whole version-2 header, else 20. The image file follows.
    uint32_t headerSize = 0;
};

// Reads the header when the block is at least 21 bytes long and begins with the magic; false (header
// untouched) otherwise. A version-2 header is read with its second pair only when all 28 bytes are there; a
// shorter block is read as the 20-byte form, so nothing past the block is ever read.
bool readEimHeader(const uint8_t* data, uint64_t size, EimHeader& header);

} // namespace formats
