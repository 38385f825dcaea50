// The label layout: one pass over the text places the glyphs; measuring passes of the same code size the
// whole block (for its origin), each line at its start (for its alignment) and the word after each space
// (for wrapping).

#include "engine/world/label_text_layout.h"

#include "engine/render/renderer/billboard.h"

#include <cmath>
#include <vector>

namespace
{

const uint16_t LINE_BREAK = 0x0A;
const uint16_t SPACE = 0x20;
const uint16_t NO_BREAK_SPACE = 0xA0;
const float MEASURE_LINE_WIDTH = 99999.0f;
const float SCALE_3D = 0.01f;
// Share of the height plus spacing that the pen moves between glyphs written up or down: at size
// 10 without spacing a glyph is 20 high and the next one starts 14 further on.
const float VERTICAL_ADVANCE = 0.7f;

// A no-break space breaks lines like a space.
uint16_t CharAt(const uint16_t* text, size_t i)
{
    return text[i] == NO_BREAK_SPACE ? SPACE : text[i];
}

size_t WideLength(const uint16_t* text)
{
    size_t n = 0;
    while (text[n] != 0)
    {
        ++n;
    }
    return n;
}

// The text as 16-bit characters, always NUL-terminated: the UTF-8 text gets one unit per byte plus room for
// the terminator, so no conversion runs past it.
std::vector<uint16_t> ToWide(const EngineString& text)
{
    const size_t bytes = text.Length();
    std::vector<uint16_t> wide(bytes + 4, 0);
    // The end passed lies one unit before the vector's own end, so the last zero stays outside the
    // conversion's range: 5 bytes give 9 units, of which 8 are offered.
    Utf8ToUtf16(text.CStr(), text.CStr() + bytes, wide.data(), wide.data() + bytes + 3, 1);
    return wide;
}

// Texture corners and advance of one glyph. The zero defaults matter: a code the font lacks keeps
// them, gets no width of its own and moves a horizontal pen by the spacing alone.
struct Glyph
{
    float s0 = 0, t0 = 0, s1 = 0, t1 = 0, advance = 0;
};

Glyph FontGlyph(ResourceHandle font, uint16_t code)
{
    // The font leaves the outputs alone for a code it lacks: such a glyph is empty.
    Glyph glyph;
    getFontGlyph(font, code, &glyph.s0, &glyph.t0, &glyph.s1, &glyph.t1, &glyph.advance);
    return glyph;
}

bool IsHorizontal(int direction)
{
    return direction == DIRECTION_LEFT || direction == DIRECTION_RIGHT;
}

bool IsVertical(int direction)
{
    return direction == DIRECTION_UP || direction == DIRECTION_DOWN;
}

// The line's offset inside the block by direction and alignment, for a line of lw x lh in a block of w x h.
void AlignLine(int direction, int align, float w, float h, float lw, float lh, float* lx, float* ly)
{
    // An alignment without a branch leaves the offsets as they are, which is why the caller starts
    // them at zero. Leftward text already begins at the block's right edge, so ALIGN_RIGHT needs
    // no shift there, while ALIGN_LEFT moves a line of 60 in a block of 100 by -40.
    switch (direction)
    {
    case DIRECTION_LEFT:
        if (align == ALIGN_LEFT)
            *lx = -(w - lw);
        else if (align == ALIGN_CENTER)
            *lx = -(w - lw) / 2;
        break;
    case DIRECTION_RIGHT:
        if (align == ALIGN_CENTER)
            *lx = (w - lw) / 2;
        else if (align == ALIGN_RIGHT)
            *lx = w - lw;
        break;
    // For vertical text ALIGN_LEFT means the start of the writing direction and ALIGN_RIGHT its
    // end. Upward lines start at the h edge, so their shifts are negative.
    case DIRECTION_UP:
        if (align == ALIGN_CENTER)
            *ly = -(h - lh) / 2;
        else if (align == ALIGN_RIGHT)
            *ly = -(h - lh);
        break;
    case DIRECTION_DOWN:
        if (align == ALIGN_CENTER)
            *ly = (h - lh) / 2;
        else if (align == ALIGN_RIGHT)
            *ly = h - lh;
        break;
    default:
        break;
    }
}

// The glyph's box (x from, y from, x to, y to) before its margin and offsets.
void GlyphBox(int direction, float w, float h, float px, float py, float gw, float gh, float* box)
{
    // The pen only counts up from 0, whatever the direction; leftward and upward text is mirrored
    // here against the block's far edge. In a block 100 wide, a first glyph of width 10 written
    // leftward covers 90 to 100.
    switch (direction)
    {
    case DIRECTION_LEFT:
        box[0] = w - px - gw;
        box[1] = py;
        box[2] = w - px;
        box[3] = py + gh;
        break;
    case DIRECTION_RIGHT:
    case DIRECTION_DOWN:
        box[0] = px;
        box[1] = py;
        box[2] = px + gw;
        box[3] = py + gh;
        break;
    case DIRECTION_UP:
        box[0] = px;
        box[1] = h - py - gh;
        box[2] = px + gw;
        box[3] = h - py;
        break;
    default:
        box[0] = box[1] = box[2] = box[3] = 0.0f;
        break;
    }
}

} // namespace

void OriginOffset(int origin, float width, float height, float* x, float* y)
{
    *x = 0.0f;
    *y = 0.0f;
    if (origin < ORIGIN_TOP_LEFT || origin > ORIGIN_BOTTOM_RIGHT)
    {
        return;
    }
    // The origin codes run row by row, three to a row, so their numbering must stay as it is:
    // ORIGIN_CENTER is 234 - 230 = 4, column 1 and row 1, which shifts by half the width and half
    // the height.
    const int column = (origin - ORIGIN_TOP_LEFT) % 3;
    const int row = (origin - ORIGIN_TOP_LEFT) / 3;
    *x = -0.5f * width * static_cast<float>(column);
    *y = -0.5f * height * static_cast<float>(row);
}

void LayoutLabelText(float* out_size, Billboard* item, EngineString text, const float* colour, float size,
                     float spacing, float line_width, int origin, int direction, int align,
                     ResourceHandle font, bool is_3d, bool stop_at_line_end, bool stop_at_space,
                     const uint16_t* wide_text)
{
    out_size[0] = 0.0f;
    out_size[1] = 0.0f;
    if (font == 0)
    {
        return;
    }
    // Declared outside the branch because wide_text points into it for the rest of the layout.
    std::vector<uint16_t> converted;
    if (wide_text == nullptr)
    {
        converted = ToWide(text);
        wide_text = converted.data();
    }
    const size_t n = WideLength(wide_text);

    // A space has no glyph box; its step is taken from the letter a, at 1.5 times the advance
    // where a glyph takes 2. With an advance of 0.5 and size 10, a space moves the pen by 7.5 and
    // the letter by 10.
    const float space_advance = 1.5f * FontGlyph(font, 'a').advance * size;
    const float line_step = 2.0f * size;
    const int margin_divisor = getResourceParami(font, EFO_PARAM_HEIGHT);
    const float margin =
        margin_divisor > 0 ? size / static_cast<float>(margin_divisor) : static_cast<float>(margin_divisor);
    const float scale = is_3d ? SCALE_3D : 1.0f;

    // The block's size and the offset of its origin; only a layout that places glyphs needs them.
    float block_w = 0.0f, block_h = 0.0f, ox = 0.0f, oy = 0.0f;
    if (item != nullptr)
    {
        float block[2];
        // The size must be known before the first glyph is placed, since the origin, the alignment
        // and the mirrored directions all count from it. The null item keeps the inner call from
        // coming back here, and the wide text passed on makes its empty string irrelevant.
        LayoutLabelText(block, nullptr, EngineString(), colour, size, spacing, line_width, ORIGIN_TOP_LEFT,
                        direction, ALIGN_LEFT, font, is_3d, stop_at_line_end, stop_at_space, wide_text);
        block_w = block[0];
        block_h = block[1];
        OriginOffset(origin, block_w, block_h, &ox, &oy);
    }

    // A direction code that is neither leaves the pen at its start, and breaks and spaces then go
    // through the glyph path like other characters.
    const bool horizontal = IsHorizontal(direction);
    const bool vertical = IsVertical(direction);
    float px = 0.0f, py = 0.0f, lx = 0.0f, ly = 0.0f, max_w = 0.0f, max_h = 0.0f;
    size_t line_start = 0;
    bool new_line = true;
    bool stop = false;
    for (size_t i = 0; i < n && !stop; ++i)
    {
        const uint16_t c = CharAt(wide_text, i);
        // Lines are aligned only where glyphs are placed: the offsets never enter a measured size.
        if (new_line && !stop_at_line_end && !stop_at_space && item != nullptr)
        {
            float line[2];
            // Runs once at the first character of each line. It must get the same size, spacing
            // and line width as this pass, so that the measured line ends exactly where this one
            // will wrap.
            MeasureLabelLine(line, wide_text + line_start, size, spacing, line_width, direction, font);
            AlignLine(direction, align, block_w, block_h, line[0], line[1], &lx, &ly);
            new_line = false;
        }
        const Glyph glyph = FontGlyph(font, c);
        const float gw = 2.0f * glyph.advance * size;
        const float gh = 2.0f * size;
        // References to the pen, so that breaks and wrapping are written once for both axes: along
        // follows the writing, across steps from line to line.
        float& along = vertical ? py : px;
        float& across = vertical ? px : py;

        if ((horizontal || vertical) && c == LINE_BREAK)
        {
            if (stop_at_line_end)
            {
                stop = true;
            }
            else
            {
                along = 0.0f;
                across += line_step;
            }
            if (i + 1 < n)
            {
                line_start = i + 1;
            }
            new_line = true;
            // A line break ends a measured word just as a space does.
            if (stop_at_space)
            {
                stop = true;
            }
            continue;
        }
        if ((horizontal || vertical) && c == SPACE)
        {
            // Kept up to date at every space, because a wrap decided below makes the next
            // character the first of the new line.
            if (i + 1 < n)
            {
                line_start = i + 1;
            }
            if (stop_at_space)
            {
                along += space_advance;
                stop = true;
                continue;
            }
            float word[2];
            MeasureLabelWord(word, wide_text + i + 1, size, spacing, direction, font);
            const float m = std::fabs(horizontal ? word[0] : word[1]);
            // The pen is taken before the space's own advance is added. On a line of 100 with the
            // pen at 60, a word of 30 stays and one of 50 wraps.
            if (std::fabs(along + m) <= line_width)
            {
                along += space_advance;
            }
            else if (m <= line_width || along != 0.0f)
            {
                if (stop_at_line_end)
                {
                    stop = true;
                }
                else
                {
                    // The space that caused the wrap is dropped: the next word starts at the
                    // line's edge.
                    along = 0.0f;
                    across += line_step;
                    new_line = true;
                }
            }
            else
            {
                // A single word longer than the line stays at the line's start.
                along += space_advance;
            }
            continue;
        }

        if (item != nullptr)
        {
            float box[4];
            GlyphBox(direction, block_w, block_h, px, py, gw, gh, box);
            // Margin and offsets are applied in text units and scaled last. A box from 0 to 10
            // with a margin of 0.5 and an origin offset of -50 runs from -50.5 to -39.5, a quad 11
            // wide.
            const float x0 = (box[0] - margin + ox + lx) * scale;
            const float y0 = (box[1] - margin + oy + ly) * scale;
            const float x1 = (box[2] + margin + ox + lx) * scale;
            const float y1 = (box[3] + margin + oy + ly) * scale;
            BillboardQuad quad;
            quad.x = x0;
            quad.y = y0;
            quad.width = x1 - x0;
            quad.height = y1 - y0;
            quad.u = glyph.s0;
            quad.v = glyph.t0;
            quad.du = glyph.s1 - glyph.s0;
            quad.dv = glyph.t1 - glyph.t0;
            item->quads.push_back(quad);
        }
        // Taken before the pen moves on, so spacing after the last glyph does not count: two
        // glyphs of 10 with spacing 2 measure 22. Spaces never reach this point, so trailing ones
        // add nothing.
        max_w = std::fmax(max_w, std::fabs(gw + px));
        max_h = std::fmax(max_h, std::fabs(gh + py));
        if (horizontal)
        {
            px += gw + spacing;
        }
        else if (vertical)
        {
            py += (gh + spacing) * VERTICAL_ADVANCE;
        }
    }
    out_size[0] = max_w;
    out_size[1] = max_h;
}

// Stops at the first space before the wrapping code would measure another word, which ends the
// nesting of passes: placing measures a line, a line measures words, a word measures nothing.
void MeasureLabelWord(float* out_size, const uint16_t* wide_text, float size, float spacing, int direction,
                      ResourceHandle font)
{
    const float none[4] = {0, 0, 0, 0};
    LayoutLabelText(out_size, nullptr, EngineString(), none, size, spacing, MEASURE_LINE_WIDTH,
                    ORIGIN_TOP_LEFT, direction, ALIGN_LEFT, font, false, false, true, wide_text);
}

// Origin and alignment are placeholders here, as they act only on placed glyphs; line_width does
// matter, since the pass must find the wrap.
void MeasureLabelLine(float* out_size, const uint16_t* wide_text, float size, float spacing, float line_width,
                      int direction, ResourceHandle font)
{
    const float none[4] = {0, 0, 0, 0};
    LayoutLabelText(out_size, nullptr, EngineString(), none, size, spacing, line_width, ORIGIN_TOP_LEFT,
                    direction, ALIGN_LEFT, font, false, true, false, wide_text);
}
