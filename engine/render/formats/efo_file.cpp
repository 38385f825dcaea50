/*
 * Parses a bitmap font block into code ranges, glyph records and the place of its image, and maps
 * character codes to record indices. readEfoFile moves one cursor forward through the block, so
 * the position after the last glyph record is where findImage looks for the image. Counts from the
 * header are cut to the bytes left, so a short block yields fewer records. fontGlyphIndex later
 * works on the stored codes alone and does not compare its result with the number of records read.
 */
#include "engine/render/formats/efo_file.h"

#include "engine/host/base/byte_cursor.h"
#include "engine/render/formats/eim_header.h"

#include <algorithm>
#include <cstring>

namespace formats
{

namespace
{

const uint64_t kEfoMinimumSize = 33;
const uint64_t kRangesOffset = 12;
const uint64_t kGlyphRecordSize = 10;
const uint64_t kEimHeaderSize = 20;
const uint64_t kEimVersion2HeaderSize = 28;
const uint32_t kFallbackCode = 64; // '@'

// The number of glyph records the header asks for, or no limit when a range runs backwards.
uint64_t declaredGlyphCount(const FontCodes& codes)
{
    // The caller takes the smaller of this and the records that fit, so a backwards range reads on
    // to the end of the block.
    if (codes.first1 > codes.last1 || codes.first2 > codes.last2)
        return UINT64_MAX;
    return static_cast<uint64_t>(codes.last1 - codes.first1) + (codes.last2 - codes.first2) +
           codes.extraCodes.size();
}

bool indexInRanges(const FontCodes& codes, uint32_t code, uint32_t& index)
{
    if (code >= codes.first1 && code <= codes.last1)
    {
        index = code - codes.first1;
        return true;
    }
    if (code >= codes.first2 && code <= codes.last2)
    {
        index = (codes.last1 - codes.first1 + 1) + (code - codes.first2);
        return true;
    }
    // Tested before the extra codes, so an extra code of 64 is never looked up in the list.
    if (code == kFallbackCode)
    {
        index = 0;
        return true;
    }
    for (size_t j = 0; j < codes.extraCodes.size(); ++j)
    {
        if (codes.extraCodes[j] == code)
        {
            index = (codes.last1 - codes.first1) + (codes.last2 - codes.first2) + static_cast<uint32_t>(j);
            return true;
        }
    }
    return false;
}

// The EIM-headed image that starts at the cursor, cut at the end of the block.
void findImage(const uint8_t* data, uint64_t size, uint64_t at, EfoFile& file)
{
    const uint64_t left = size - at;
    if (left < kEimHeaderSize)
        return;
    ByteCursor header(data + at, left);
    header.skip(4);
    const uint16_t version = header.readU16();
    header.skip(2);
    const uint64_t length = header.readU32();
    if (std::memcmp(data + at, "EIM ", 4) == 0 && version == 2 && left < kEimVersion2HeaderSize)
        return;
    file.imageOffset = at;
    // The sum is 64-bit and cannot wrap. A length of 1000 with 500 bytes left gives a size of 500.
    file.imageSize = std::min(kEimHeaderSize + length, left);
}

} // namespace

bool readEfoFile(const uint8_t* data, uint64_t size, EfoFile& file)
{
    ByteCursor cursor(data, size);
    if (size < kEfoMinimumSize || !cursor.peekMagic("EFO "))
        return false;
    cursor.skip(kRangesOffset);
    EfoFile result;
    result.codes.first1 = cursor.readU32();
    result.codes.last1 = cursor.readU32();
    result.codes.first2 = cursor.readU32();
    result.codes.last2 = cursor.readU32();
    const uint32_t extraCount = cursor.readU16();
    result.height = cursor.readU16();

    const uint64_t extrasInBlock = std::min<uint64_t>(extraCount, cursor.remaining() / 4);
    result.codes.extraCodes.resize(extrasInBlock);
    for (uint32_t& code : result.codes.extraCodes)
        code = cursor.readU32();

    // If the block cuts this count, fewer than 10 bytes remain after the records, and findImage
    // then leaves the image empty.
    const uint64_t glyphCount =
        std::min(declaredGlyphCount(result.codes), cursor.remaining() / kGlyphRecordSize);
    result.glyphs.resize(glyphCount);
    for (FontGlyph& glyph : result.glyphs)
    {
        glyph.uStart = cursor.readU16();
        glyph.uEnd = cursor.readU16();
        glyph.vStart = cursor.readU16();
        glyph.vEnd = cursor.readU16();
        glyph.advance = cursor.readU16();
    }
    if (cursor.failed())
        return false;
    findImage(data, size, cursor.position(), result);
    // The caller's file changes only here, after the last check that can fail.
    file = std::move(result);
    return true;
}

uint32_t fontGlyphIndex(const FontCodes& codes, uint32_t code)
{
    uint32_t index = 0;
    if (indexInRanges(codes, code, index))
        return index;
    // This call cannot fail: '@' lies in a range or maps to 0. With the default ranges, code 5000
    // ends up at 64 - 33 = 31.
    indexInRanges(codes, kFallbackCode, index);
    return index;
}

} // namespace formats
