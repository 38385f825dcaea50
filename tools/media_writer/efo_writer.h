#pragma once

// Bitmap-font files: the header with the two code ranges and the extra codes, the glyph records as given (the
// writer does not check their count against the ranges, so tests can make fonts whose tables lie), then the
// font image with its 20-byte "EIM " header.

#include <cstdint>
#include <vector>

namespace media_writer
{

typedef std::vector<uint8_t> Bytes;

struct EfoGlyph
{
    uint16_t uStart = 0;
    uint16_t uEnd = 0;
    uint16_t vStart = 0;
    uint16_t vEnd = 0;
    uint16_t advance = 0;
};

struct EfoSpec
{
    uint32_t first1 = 33;
    uint32_t last1 = 191;
    uint32_t first2 = 192;
    uint32_t last2 = 1024;
    std::vector<uint32_t> extraCodes;
    uint16_t height = 0;
    std::vector<EfoGlyph> glyphs;
    Bytes image; // the image file (DDS or another format the Texture reads)
    uint32_t imageWidth = 0;
    uint32_t imageHeight = 0;
};

// The records the ranges and extra codes ask for: (L1 - F1) + (L2 - F2) + E.
uint32_t efoGlyphCount(const EfoSpec& spec);

Bytes writeEfo(const EfoSpec& spec);

} // namespace media_writer
