/*
 * Turns a TrueType face into a bitmap font file. A face is loaded once and then only read;
 * renderBitmapFont chooses the codes, lays them out in rows of equal height and lets drawGlyph add
 * each one to a shared coverage picture. Once all glyphs are in, shade turns the coverage into
 * colour and alpha, and writeEfo packs the picture with the glyph records. The records must be in
 * the order of the codes, since they hold no code themselves.
 */
#include "tools/media_writer/font_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace media_writer
{

bool loadFace(const char* path, Face& face)
{
    std::ifstream in(path, std::ios::binary);
    // stb_truetype keeps a pointer to these bytes and makes no copy, so face.data must stay alive
    // and unchanged for as long as face.info is used.
    face.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (face.data.empty() ||
        !stbtt_InitFont(&face.info, face.data.data(), stbtt_GetFontOffsetForIndex(face.data.data(), 0)))
    {
        std::fprintf(stderr, "font renderer: cannot read the font '%s'\n", path);
        return false;
    }
    return true;
}

void drawGlyph(const Face& face, float scale, int codepoint, int penX, int baseline, int left, int top,
               int right, int bottom, Coverage& cover)
{
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&face.info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    // A glyph without an outline, such as a space, has an empty box and leaves the coverage as it
    // is.
    if (w <= 0 || h <= 0)
        return;
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&face.info, bitmap.data(), w, h, w, scale, scale, codepoint);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            // The box is relative to the pen with y growing downwards, so y0 is negative for the
            // part above the baseline.
            const int tx = penX + x0 + x, ty = baseline + y0 + y;
            if (tx >= left && tx < right && ty >= top && ty < bottom)
            {
                float& value = cover.values[static_cast<size_t>(ty) * cover.width + tx];
                // Where glyphs overlap the stronger coverage wins; a sum could exceed 1.
                value = std::max(value, bitmap[static_cast<size_t>(y) * w + x] / 255.0f);
            }
        }
    }
}

image_maker::Bgra shade(const Coverage& cover, bool bottomRowFirst)
{
    image_maker::Bgra image;
    image.resize(static_cast<uint32_t>(cover.width), static_cast<uint32_t>(cover.height));
    for (int y = 0; y < cover.height; ++y)
    {
        for (int x = 0; x < cover.width; ++x)
        {
            const float glyph = cover.at(x, y);
            const float shadow = 0.7f * cover.at(x - 1, y - 1);
            // The glyph lies over its shadow. With glyph 0.5 and full coverage up and left of it,
            // shadow is 0.7, alpha 0.5 + 0.7 x 0.5 = 0.85 and white 0.5 / 0.85 = 0.588, stored as
            // grey 150 and alpha 217.
            const float alpha = glyph + shadow * (1.0f - glyph);
            const float white = alpha > 0.0f ? glyph / alpha : 0.0f;
            const uint8_t grey = static_cast<uint8_t>(std::lround(255.0f * white));
            // Only the target row is flipped; the shadow is taken from the unflipped coverage, so
            // it falls the same way in both row orders.
            const uint32_t row = static_cast<uint32_t>(bottomRowFirst ? cover.height - 1 - y : y);
            image.set(static_cast<uint32_t>(x), row, grey, grey, grey,
                      static_cast<uint8_t>(std::lround(255.0f * alpha)));
        }
    }
    return image;
}

bool renderBitmapFont(const Face& face, const BitmapFontLayout& layout, Bytes& file)
{
    EfoSpec spec;
    spec.first1 = layout.first1;
    spec.last1 = layout.last1;
    spec.first2 = layout.first2;
    spec.last2 = layout.last2;
    std::vector<uint32_t> codes;
    // The default layout gives 94 + 97 = 191 records: the 95 codes 32 to 126, then the 96 codes
    // 160 to 255.
    const uint32_t count = efoGlyphCount(spec);
    for (uint32_t c = layout.first1; c <= layout.last1 && codes.size() < count; ++c)
        codes.push_back(c);
    for (uint32_t c = layout.first2; codes.size() < count; ++c)
        codes.push_back(c);

    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, layout.emPixels);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&face.info, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    // The descent is negative below the baseline, hence the sign; both parts round up so that no
    // row of a glyph is cut off.
    const int lineHeight = baseline + static_cast<int>(std::ceil(-descent * scale));
    spec.height = static_cast<uint16_t>(lineHeight);

    const int size = layout.pictureSize;
    Coverage cover(size, size);
    int x = 0, y = 0;
    for (uint32_t code : codes)
    {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(code), &advance, &bearing);
        const int width = std::max(1, static_cast<int>(std::lround(advance * scale))) + layout.pad;
        if (x + width > size)
        {
            x = 0;
            y += lineHeight + layout.pad;
        }
        // The whole line has to fit, as each rectangle is a full line high. Failing here leaves
        // the caller's file untouched.
        if (y + lineHeight > size)
        {
            std::fprintf(stderr, "font renderer: the glyphs do not fit the font picture\n");
            return false;
        }
        // The two space codes are not drawn but still get a rectangle and a record, which keeps
        // later records in step with their codes. Clipping to the cell stops an overhanging glyph
        // from painting its neighbour.
        if (code != 32 && code != 160)
            drawGlyph(face, scale, static_cast<int>(code), x + layout.pad / 2, y + baseline, x, y, x + width,
                      y + lineHeight, cover);
        const double unit = 65535.0 / size;
        EfoGlyph glyph;
        glyph.uStart = static_cast<uint16_t>(std::lround(x * unit));
        glyph.uEnd = static_cast<uint16_t>(std::lround((x + width) * unit));
        glyph.vStart = static_cast<uint16_t>(std::lround(y * unit));
        glyph.vEnd = static_cast<uint16_t>(std::lround((y + lineHeight) * unit));
        // The advance is in thousandths of the line height and includes the padding: a width of 19
        // in a line of 38 gives 500.
        glyph.advance = static_cast<uint16_t>(std::lround(1000.0 * width / lineHeight));
        spec.glyphs.push_back(glyph);
        x += width;
    }
    spec.image = image_maker::writeBgraDds({shade(cover, false)}, 1, false, true);
    spec.imageWidth = static_cast<uint32_t>(size);
    spec.imageHeight = static_cast<uint32_t>(size);
    file = writeEfo(spec);
    return true;
}

} // namespace media_writer
