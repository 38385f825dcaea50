// font_maker DATA_FOLDER MONO_TTF SANS_TTF : renders system fonts into the engine's two text resources:
//   core/font2.dds      the overlay font: 16 x 16 cells of 64 x 64 texels with a mipmap chain (big cells for
//   big
//                       texts such as "No Camera", the chain for the small help lines), byte value c in
//                       column c mod 16
//   and
//                       row c / 16, rows counted from the top of the picture; the overlay text reads v = 1 at
//                       the top, so the picture is stored bottom row first. Glyphs are centred in their cells
//                       with an advance of half a cell (the overlay's spacing), white with a dark drop
//                       shadow.
//   fonts/Velmoth.efo   a bitmap font of the proportional face: codes 32-126 and 160-255, one glyph rectangle
//                       of a line's height and the glyph's advance each, on a 512 x 512 picture.
// Byte values and codes from 160 on are the Latin-1 characters of the same number.

#include "tools/image_maker/dds_pixels.h"
#include "tools/image_maker/output_files.h"
#include "tools/model_writer/model_writer.h"
#include "tools/texture_writer/texture_writer.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using image_maker::Bgra;
using texture_writer::Bytes;

const int GRID_CELL = 64;
const int GRID_SIZE = GRID_CELL * 16;
const float GRID_EM = 52.0f;  // a monospaced advance of about 0.6 em is then half a cell
const int GRID_BASELINE = 48; // from the top of a cell
const int ATLAS_SIZE = 512;
const float ATLAS_EM = 32.0f;
const int ATLAS_PAD = 2;

struct Face
{
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

bool loadFace(const char* path, Face& face)
{
    std::ifstream in(path, std::ios::binary);
    face.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (face.data.empty() ||
        !stbtt_InitFont(&face.info, face.data.data(), stbtt_GetFontOffsetForIndex(face.data.data(), 0)))
    {
        std::fprintf(stderr, "font_maker: cannot read the font '%s'\n", path);
        return false;
    }
    return true;
}

// Coverage of one picture, 0 to 1 per texel.
struct Coverage
{
    int width;
    int height;
    std::vector<float> values;

    Coverage(int w, int h) : width(w), height(h), values(static_cast<size_t>(w) * h, 0.0f) {}
    float at(int x, int y) const
    {
        return x < 0 || y < 0 || x >= width || y >= height ? 0.0f
                                                           : values[static_cast<size_t>(y) * width + x];
    }
};

// Draws the code point with its pen at (penX, baseline), clipped to the rectangle [left, right) x [top,
// bottom).
void drawGlyph(const Face& face, float scale, int codepoint, int penX, int baseline, int left, int top,
               int right, int bottom, Coverage& cover)
{
    int x0, y0, x1, y1;
    stbtt_GetCodepointBitmapBox(&face.info, codepoint, scale, scale, &x0, &y0, &x1, &y1);
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0)
    {
        return;
    }
    std::vector<unsigned char> bitmap(static_cast<size_t>(w) * h);
    stbtt_MakeCodepointBitmap(&face.info, bitmap.data(), w, h, w, scale, scale, codepoint);
    for (int y = 0; y < h; ++y)
    {
        for (int x = 0; x < w; ++x)
        {
            const int tx = penX + x0 + x, ty = baseline + y0 + y;
            if (tx >= left && tx < right && ty >= top && ty < bottom)
            {
                float& value = cover.values[static_cast<size_t>(ty) * cover.width + tx];
                value = std::max(value, bitmap[static_cast<size_t>(y) * w + x] / 255.0f);
            }
        }
    }
}

// White glyphs over a shadow one texel down and right; colour un-premultiplied so that blending shows both.
Bgra shade(const Coverage& cover, bool bottomRowFirst)
{
    Bgra image;
    image.resize(static_cast<uint32_t>(cover.width), static_cast<uint32_t>(cover.height));
    for (int y = 0; y < cover.height; ++y)
    {
        for (int x = 0; x < cover.width; ++x)
        {
            const float glyph = cover.at(x, y);
            const float shadow = 0.7f * cover.at(x - 1, y - 1);
            const float alpha = glyph + shadow * (1.0f - glyph);
            const float white = alpha > 0.0f ? glyph / alpha : 0.0f;
            const uint8_t grey = static_cast<uint8_t>(std::lround(255.0f * white));
            const uint32_t row = static_cast<uint32_t>(bottomRowFirst ? cover.height - 1 - y : y);
            image.set(static_cast<uint32_t>(x), row, grey, grey, grey,
                      static_cast<uint8_t>(std::lround(255.0f * alpha)));
        }
    }
    return image;
}

Bgra overlayGrid(const Face& mono)
{
    Coverage cover(GRID_SIZE, GRID_SIZE);
    const float scale = stbtt_ScaleForMappingEmToPixels(&mono.info, GRID_EM);
    for (int c = 33; c < 256; ++c)
    {
        if (c >= 127 && c < 161)
        {
            continue; // control codes and the no-break space stay empty
        }
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&mono.info, c, &advance, &bearing);
        const int left = (c % 16) * GRID_CELL, top = (c / 16) * GRID_CELL;
        const int pen = left + (GRID_CELL - static_cast<int>(std::lround(advance * scale))) / 2;
        drawGlyph(mono, scale, c, pen, top + GRID_BASELINE, left, top, left + GRID_CELL, top + GRID_CELL,
                  cover);
    }
    return shade(cover, true);
}

// The glyph table of the bitmap font. The table's glyph count is (L1 - F1) + (L2 - F2) + extras, one less per
// range than the range holds, while a code's index counts the whole first range: the second range is declared
// two codes longer than it is drawn so that every drawn code has its record.
struct EfoLayout
{
    uint32_t first1 = 32, last1 = 126, first2 = 160, last2 = 257;
    std::vector<uint32_t> codes; // the code of each record, in record order
};

EfoLayout efoLayout()
{
    EfoLayout layout;
    const uint32_t count = (layout.last1 - layout.first1) + (layout.last2 - layout.first2);
    for (uint32_t c = layout.first1; c <= layout.last1; ++c)
    {
        layout.codes.push_back(c);
    }
    for (uint32_t c = layout.first2; layout.codes.size() < count; ++c)
    {
        layout.codes.push_back(c);
    }
    return layout;
}

Bytes fontGrid(const Bgra& grid)
{
    const std::vector<Bgra> chain = image_maker::mipChain(grid);
    return image_maker::writeBgraDds(chain, static_cast<uint32_t>(chain.size()), false, true);
}

bool bitmapFont(const Face& sans, Bytes& file)
{
    const EfoLayout layout = efoLayout();
    const float scale = stbtt_ScaleForMappingEmToPixels(&sans.info, ATLAS_EM);
    int ascent, descent, gap;
    stbtt_GetFontVMetrics(&sans.info, &ascent, &descent, &gap);
    const int baseline = static_cast<int>(std::ceil(ascent * scale));
    const int lineHeight = baseline + static_cast<int>(std::ceil(-descent * scale));

    Coverage cover(ATLAS_SIZE, ATLAS_SIZE);
    model_writer::ByteWriter records;
    int x = 0, y = 0;
    for (uint32_t code : layout.codes)
    {
        int advance, bearing;
        stbtt_GetCodepointHMetrics(&sans.info, static_cast<int>(code), &advance, &bearing);
        const int width = std::max(1, static_cast<int>(std::lround(advance * scale))) + ATLAS_PAD;
        if (x + width > ATLAS_SIZE)
        {
            x = 0;
            y += lineHeight + ATLAS_PAD;
        }
        if (y + lineHeight > ATLAS_SIZE)
        {
            std::fprintf(stderr, "font_maker: the glyphs do not fit the font picture\n");
            return false;
        }
        if (code != 32 && code != 160)
        {
            drawGlyph(sans, scale, static_cast<int>(code), x + ATLAS_PAD / 2, y + baseline, x, y, x + width,
                      y + lineHeight, cover);
        }
        const double unit = 65535.0 / ATLAS_SIZE;
        records.u16(static_cast<uint16_t>(std::lround(x * unit)));
        records.u16(static_cast<uint16_t>(std::lround((x + width) * unit)));
        records.u16(static_cast<uint16_t>(std::lround(y * unit)));
        records.u16(static_cast<uint16_t>(std::lround((y + lineHeight) * unit)));
        records.u16(static_cast<uint16_t>(std::lround(1000.0 * width / lineHeight)));
        x += width;
    }
    const Bytes picture = image_maker::writeBgraDds({shade(cover, false)}, 1, false, true);

    model_writer::ByteWriter out;
    for (char c : std::string("EFO "))
    {
        out.u8(static_cast<uint8_t>(c));
    }
    out.u32(1); // not read
    out.u32(0); // not read
    out.u32(layout.first1);
    out.u32(layout.last1);
    out.u32(layout.first2);
    out.u32(layout.last2);
    out.u16(0); // no extra codes
    out.u16(static_cast<uint16_t>(lineHeight));
    out.append(records.bytes);
    out.append(
        texture_writer::writeEimHeader(1, static_cast<uint32_t>(picture.size()), ATLAS_SIZE, ATLAS_SIZE));
    out.append(picture);
    file = out.bytes;
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4)
    {
        std::fprintf(stderr, "usage: font_maker DATA_FOLDER MONO_TTF SANS_TTF\n");
        return 2;
    }
    Face mono, sans;
    if (!loadFace(argv[2], mono) || !loadFace(argv[3], sans))
    {
        return 1;
    }
    const std::string folder = argv[1];
    image_maker::makeFolders(folder, {"core", "fonts"});
    auto save = [](const std::string& path, const Bytes& bytes)
    { return image_maker::writeOutput("font_maker", path, bytes); };
    Bytes efo;
    const bool ok = save(folder + "/core/font2.dds", fontGrid(overlayGrid(mono))) && bitmapFont(sans, efo) &&
                    save(folder + "/fonts/Velmoth.efo", efo);
    return ok ? 0 : 1;
}
