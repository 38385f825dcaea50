#pragma once

// The bitmap-font file. Little-endian:
//   0 magic "EFO ", 4 unused (8 bytes), 12 range-1 first code F1, 16 range-1 last code L1, 20 range-2 first
//   code F2, 24 range-2 last code L2 (u32 each), 28 extra code count E (u16), 30 height (u16),
//   32 E extra codes (u32), then G = (L1 - F1) + (L2 - F2) + E glyph records of five u16 (uStart, uEnd,
//   vStart, vEnd in 1/65535, advance in 1/1000), then the font image: an "EIM " header whose length field
//   (offset 8) counts the image bytes after its 20 bytes, and the image file.

#include <cstdint>
#include <vector>

namespace formats
{

struct FontGlyph
{
    uint16_t uStart = 0;
    uint16_t uEnd = 0;
    uint16_t vStart = 0;
    uint16_t vEnd = 0;
    uint16_t advance = 0;
};

// The code ranges and extra codes that map characters to glyph records.
struct FontCodes
{
    uint32_t first1 = 33;
    uint32_t last1 = 191;
    uint32_t first2 = 192;
    uint32_t last2 = 1024;
    std::vector<uint32_t> extraCodes;
};

struct EfoFile
{
    uint32_t height = 0;
    FontCodes codes;
    std::vector<FontGlyph> glyphs;
    // The font image with its EIM header, inside the caller's block; empty when the block holds none.
    uint64_t imageOffset = 0;
    uint64_t imageSize = 0;
};

// False when the block is shorter than 33 bytes or lacks the magic (the font then stays empty). Extra codes
// and glyph records are read while they fit: a count past the block, or ranges whose first code lies above
// their last, stop at the end of the block. The image is cut at the end of the block; a version-2 EIM header
// that does not fit whole is refused, as is a header shorter than 20 bytes.
bool readEfoFile(const uint8_t* data, uint64_t size, EfoFile& file);

// The glyph record index of a character code (the first range, the second, '@' as 0 when outside both, the
// extra codes, else the index of '@').
uint32_t fontGlyphIndex(const FontCodes& codes, uint32_t code);

} // namespace formats
