#pragma once

// TrueType faces drawn with stb_truetype into glyph coverage, and bitmap fonts ("EFO ") rendered from a face:
// every code of the font's ranges in one picture, one glyph rectangle of a line's height each.

#include "tools/image_maker/dds_pixels.h"
#include "tools/media_writer/efo_writer.h"

#include <stb/stb_truetype.h>

#include <vector>

namespace media_writer
{

struct Face
{
    std::vector<unsigned char> data;
    stbtt_fontinfo info;
};

// False (with a line on standard error) when the file cannot be read as a font.
bool loadFace(const char* path, Face& face);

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

// Draws the code point with its pen at (penX, baseline), clipped to [left, right) x [top, bottom).
void drawGlyph(const Face& face, float scale, int codepoint, int penX, int baseline, int left, int top,
               int right, int bottom, Coverage& cover);

// White glyphs over a shadow one texel down and right; colour un-premultiplied so that blending shows both.
image_maker::Bgra shade(const Coverage& cover, bool bottomRowFirst);

struct BitmapFontLayout
{
    // The ranges written into the file. The file's glyph count is (L1 - F1) + (L2 - F2) + extras, one less
    // per range than the range holds, while a code's index counts the whole first range: the codes drawn are
    // the first range whole and then the second range's codes for as many records as the count leaves.
    uint32_t first1 = 32, last1 = 126, first2 = 160, last2 = 257;
    int pictureSize = 512;
    float emPixels = 32.0f;
    int pad = 2;
};

// The font's file, the picture a 32-bit DDS; false (with a line on standard error) when the glyphs do not
// fit the picture.
bool renderBitmapFont(const Face& face, const BitmapFontLayout& layout, Bytes& file);

} // namespace media_writer
