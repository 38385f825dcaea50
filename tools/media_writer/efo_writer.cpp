/*
 * Serialises a bitmap font into one buffer: a fixed header, the extra codes, five 16-bit fields
 * per glyph, then the picture behind its own header. Neither a glyph count nor a code goes with
 * the records, so their number and order carry the meaning.
 */
#include "tools/media_writer/efo_writer.h"

#include "tools/model_writer/model_writer.h"
#include "tools/texture_writer/texture_writer.h"

namespace media_writer
{

uint32_t efoGlyphCount(const EfoSpec& spec)
{
    // The default ranges without extra codes give (191 - 33) + (1024 - 192) = 158 + 832 = 990
    // records.
    return (spec.last1 - spec.first1) + (spec.last2 - spec.first2) +
           static_cast<uint32_t>(spec.extraCodes.size());
}

Bytes writeEfo(const EfoSpec& spec)
{
    model_writer::ByteWriter out;
    for (char c : {'E', 'F', 'O', ' '})
        out.u8(static_cast<uint8_t>(c));
    out.u32(1); // not read
    out.u32(0); // not read
    out.u32(spec.first1);
    out.u32(spec.last1);
    out.u32(spec.first2);
    out.u32(spec.last2);
    out.u16(static_cast<uint16_t>(spec.extraCodes.size()));
    out.u16(spec.height);
    for (uint32_t code : spec.extraCodes)
        out.u32(code);
    for (const EfoGlyph& glyph : spec.glyphs)
    {
        out.u16(glyph.uStart);
        out.u16(glyph.uEnd);
        out.u16(glyph.vStart);
        out.u16(glyph.vEnd);
        out.u16(glyph.advance);
    }
    out.append(texture_writer::writeEimHeader(1, static_cast<uint32_t>(spec.image.size()), spec.imageWidth,
                                              spec.imageHeight));
    out.append(spec.image);
    return out.bytes;
}

} // namespace media_writer
