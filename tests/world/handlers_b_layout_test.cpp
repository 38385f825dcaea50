// The label layout: glyph quads and measured sizes by direction, alignment, origin, line breaks and wrapping.

#include "engine/render/renderer/billboard.h"
#include "engine/world/label_text_layout.h"
#include "world/handlers_b_font.h"
#include "world/world_fixture.h"

#include <string>
#include <vector>

namespace
{

// Checks the label layout directly, without entities or handlers: a text and its settings go in,
// and a size and a list of glyph quads come out. SetUp loads one test font into font_, which the
// tests share and do not change. The main test runs a table of cases twice, once filling a
// billboard and once only measuring, so that both uses must agree. The others look at texture
// rectangles, the 3D scale, a missing font, and the measuring of single words and lines.
class LabelLayoutTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        // A return in the base SetUp does not stop this one, so a world that was not made has to
        // be checked for before resources are added.
        if (world_ == nullptr)
        {
            return;
        }
        const media_writer::Bytes file = handlers_b::TestFontFile();
        font_ = addResource(RESOURCE_EFO, "layout.efo", 0);
        ASSERT_TRUE(
            loadResource(font_, reinterpret_cast<const char*>(file.data()), static_cast<int>(file.size())));
    }

    // Zero stands for no font, which is what the test without a font passes.
    ResourceHandle font_ = 0;
};

// With font size 16 on the 16-unit font: glyph "A" is 16 x 32, "W" 32 x 32, the margin 1 on every side, a
// space advances 12 and a line 32; glyphs are 1 apart.
const float SIZE = 16.0f;
// Also added between a glyph and a following space: in "AA BB" the second word starts at 16 + 1 +
// 16 + 1 + 12 = 46.
const float SPACING = 1.0f;

struct Quad
{
    float x, y;
};

// One row of the table: the settings passed to the layout, then the expected size and quads. The
// size leaves the margin out while the quads include it, so a glyph at the origin has its quad at
// (-1, -1), and a 32-high glyph has a quad 34 high.
struct LayoutCase
{
    const char* name;
    const char* text;
    int direction;
    int align;
    int origin;
    float line_width;
    float width, height;
    std::vector<Quad> quads; // top-left corners; each quad is its glyph plus the margin
};

TEST_F(LabelLayoutTest, PlacesGlyphsByDirectionAlignmentOriginBreaksAndWrapping)
{
    // Vertical steps are 0.7 of glyph height plus spacing, 23.1 here, so "AB" is 32 + 23.1 = 55.1
    // high. Upward, the first glyph lies lowest, at 23.1 less the margin. In the centred columns
    // the lone "A" is 32 high beside 55.1 and moves down by half the difference, 11.55, which is
    // up / 2.
    const float up = 0.7f * 33.0f; // one glyph step upward or downward
    // Wrapping at 50: "AA" and the space take 46, and "BB" would end at 79, so it goes to the next
    // line; the width is then 33, without the space. A word wider than the line is not split: five
    // "W" take 5 * 32 + 4 = 164, and they move down after a word but stay after a leading space,
    // giving 12 + 164 = 176. Centring puts "A" at (33 - 16) / 2 = 8.5, less the margin 7.5. Right
    // to left, "A" starts at 17 and "B" at 0.
    const std::vector<LayoutCase> cases = {
        {"two glyphs",
         "AB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         1024,
         33,
         32,
         {{-1, -1}, {16, -1}}},
        {"line break",
         "A\nB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         1024,
         16,
         64,
         {{-1, -1}, {-1, 31}}},
        {"no-break space wraps",
         "AA\xC2\xA0"
         "BB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         50,
         33,
         64,
         {{-1, -1}, {16, -1}, {-1, 31}, {16, 31}}},
        {"no-break space fits",
         "AA\xC2\xA0"
         "BB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         100,
         79,
         32,
         {{-1, -1}, {16, -1}, {45, -1}, {62, -1}}},
        {"space wraps the same",
         "AA BB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         50,
         33,
         64,
         {{-1, -1}, {16, -1}, {-1, 31}, {16, 31}}},
        {"long word after a word moves down",
         "A WWWWW",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         40,
         164,
         64,
         {{-1, -1}, {-1, 31}, {32, 31}, {65, 31}, {98, 31}, {131, 31}}},
        {"long word at a line's start stays",
         " WWWWW",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         40,
         176,
         32,
         {{11, -1}, {44, -1}, {77, -1}, {110, -1}, {143, -1}}},
        {"right to left",
         "AB",
         DIRECTION_LEFT,
         ALIGN_RIGHT,
         ORIGIN_TOP_LEFT,
         1024,
         33,
         32,
         {{16, -1}, {-1, -1}}},
        {"right to left, left aligned",
         "AB\nA",
         DIRECTION_LEFT,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         1024,
         33,
         64,
         {{16, -1}, {-1, -1}, {-1, 31}}},
        {"right aligned at the right edge",
         "AB\nA",
         DIRECTION_RIGHT,
         ALIGN_RIGHT,
         ORIGIN_TOP_RIGHT,
         1024,
         33,
         64,
         {{-34, -1}, {-17, -1}, {-17, 31}}},
        {"centred lines",
         "AB\nA",
         DIRECTION_RIGHT,
         ALIGN_CENTER,
         ORIGIN_TOP_LEFT,
         1024,
         33,
         64,
         {{-1, -1}, {16, -1}, {7.5f, 31}}},
        {"bottom centre origin",
         "AB",
         DIRECTION_RIGHT,
         ALIGN_LEFT,
         ORIGIN_BOTTOM_CENTER,
         1024,
         33,
         32,
         {{-17.5f, -33}, {-0.5f, -33}}},
        {"upward from the bottom",
         "AB",
         DIRECTION_UP,
         ALIGN_LEFT,
         ORIGIN_TOP_LEFT,
         1024,
         16,
         32 + up,
         {{-1, up - 1}, {-1, -1}}},
        {"downward columns centred",
         "AB\nA",
         DIRECTION_DOWN,
         ALIGN_CENTER,
         ORIGIN_TOP_LEFT,
         1024,
         48,
         32 + up,
         {{-1, -1}, {-1, up - 1}, {31, up / 2 - 1}}},
        {"empty", "", DIRECTION_RIGHT, ALIGN_LEFT, ORIGIN_TOP_LEFT, 1024, 0, 0, {}},
    };
    const float colour[4] = {1, 1, 1, 1};
    for (const LayoutCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Billboard item;
        // Starts at -1 so that a size the layout did not write cannot pass for the zeros of the
        // empty case.
        float size[2] = {-1, -1};
        LayoutLabelText(size, &item, c.text, colour, SIZE, SPACING, c.line_width, c.origin, c.direction,
                        c.align, font_, false, false, false, nullptr);
        EXPECT_NEAR(size[0], c.width, 1e-4f);
        EXPECT_NEAR(size[1], c.height, 1e-4f);
        // Must stop the case on a mismatch, because the loop below indexes both lists with one
        // counter.
        ASSERT_EQ(item.quads.size(), c.quads.size());
        for (size_t i = 0; i < c.quads.size(); ++i)
        {
            EXPECT_NEAR(item.quads[i].x, c.quads[i].x, 1e-4f) << i;
            EXPECT_NEAR(item.quads[i].y, c.quads[i].y, 1e-4f) << i;
            EXPECT_NEAR(item.quads[i].height, 34.0f, 1e-4f) << i;
        }
        // Measuring alone gives the same size.
        float measured[2] = {-1, -1};
        // A null item asks for the size alone, with the same remaining arguments as above.
        LayoutLabelText(measured, nullptr, c.text, colour, SIZE, SPACING, c.line_width, c.origin, c.direction,
                        c.align, font_, false, false, false, nullptr);
        EXPECT_NEAR(measured[0], c.width, 1e-4f);
        EXPECT_NEAR(measured[1], c.height, 1e-4f);
    }
}

TEST_F(LabelLayoutTest, GlyphsCarryTheirTextureRectangles)
{
    Billboard item;
    float size[2];
    const float colour[4] = {1, 1, 1, 1};
    LayoutLabelText(size, &item, "AW", colour, SIZE, SPACING, 1024, ORIGIN_TOP_LEFT, DIRECTION_RIGHT,
                    ALIGN_LEFT, font_, false, false, false, nullptr);
    ASSERT_EQ(item.quads.size(), 2u);
    // The quad and its texture rectangle both take in the margin: "A" is 16 wide and its quad 1 +
    // 16 + 1 = 18.
    const BillboardQuad& a = item.quads[0];
    EXPECT_NEAR(a.u, 0.0f, 1e-4f);
    EXPECT_NEAR(a.v, 0.0f, 1e-4f);
    EXPECT_NEAR(a.du, 0.5f, 1e-4f);
    EXPECT_NEAR(a.dv, 1.0f, 1e-4f);
    EXPECT_NEAR(a.width, 18.0f, 1e-4f);
    const BillboardQuad& w = item.quads[1];
    EXPECT_NEAR(w.u, 0.25f, 1e-4f);
    EXPECT_NEAR(w.v, 0.5f, 1e-4f);
    EXPECT_NEAR(w.du, 0.75f, 1e-4f);
    EXPECT_NEAR(w.dv, 0.5f, 1e-4f);
    EXPECT_NEAR(w.width, 34.0f, 1e-4f);
}

TEST_F(LabelLayoutTest, ThreeDimensionalQuadsAreAHundredthWithTheSameSize)
{
    const float colour[4] = {1, 1, 1, 1};
    Billboard flat;
    Billboard deep;
    float flat_size[2];
    float deep_size[2];
    LayoutLabelText(flat_size, &flat, "A B\nWA", colour, SIZE, SPACING, 1024, ORIGIN_CENTER, DIRECTION_RIGHT,
                    ALIGN_CENTER, font_, false, false, false, nullptr);
    LayoutLabelText(deep_size, &deep, "A B\nWA", colour, SIZE, SPACING, 1024, ORIGIN_CENTER, DIRECTION_RIGHT,
                    ALIGN_CENTER, font_, true, false, false, nullptr);
    // Compared exactly, since the 3D switch must not touch the measured size at all; it scales
    // only the quads.
    EXPECT_EQ(flat_size[0], deep_size[0]);
    EXPECT_EQ(flat_size[1], deep_size[1]);
    // "A", "B", "W" and "A": the space and the line break give no quad.
    ASSERT_EQ(flat.quads.size(), 4u);
    ASSERT_EQ(deep.quads.size(), flat.quads.size());
    for (size_t i = 0; i < flat.quads.size(); ++i)
    {
        EXPECT_NEAR(deep.quads[i].x, flat.quads[i].x * 0.01f, 1e-5f) << i;
        EXPECT_NEAR(deep.quads[i].y, flat.quads[i].y * 0.01f, 1e-5f) << i;
        EXPECT_NEAR(deep.quads[i].width, flat.quads[i].width * 0.01f, 1e-5f) << i;
        EXPECT_NEAR(deep.quads[i].height, flat.quads[i].height * 0.01f, 1e-5f) << i;
        // Texture coordinates are fractions of the texture, so the scale of a hundredth must leave
        // them alone.
        EXPECT_EQ(deep.quads[i].u, flat.quads[i].u) << i;
    }
}

TEST_F(LabelLayoutTest, WithoutAFontNothingIsLaidOut)
{
    Billboard item;
    float size[2] = {-1, -1};
    const float colour[4] = {1, 1, 1, 1};
    LayoutLabelText(size, &item, "AB", colour, SIZE, SPACING, 1024, ORIGIN_TOP_LEFT, DIRECTION_RIGHT,
                    ALIGN_LEFT, 0, false, false, false, nullptr);
    // The size is written as zero rather than left at -1, so a caller gets a usable value without
    // a font.
    EXPECT_EQ(size[0], 0.0f);
    EXPECT_EQ(size[1], 0.0f);
    EXPECT_TRUE(item.quads.empty());
}

TEST_F(LabelLayoutTest, WordsAndLinesAreMeasuredFromWhereTheyStart)
{
    // "AB WA" then a break: the word is "AB" (the space ends it), the line runs to the break.
    const uint16_t text[] = {'A', 'B', ' ', 'W', 'A', '\n', 'W', 0};
    float word[2];
    // The text is passed as 16-bit characters ended by a zero, and measuring starts at the pointer
    // given.
    MeasureLabelWord(word, text, SIZE, SPACING, DIRECTION_RIGHT, font_);
    EXPECT_NEAR(word[0], 33.0f, 1e-4f);
    EXPECT_NEAR(word[1], 32.0f, 1e-4f);
    float line[2];
    MeasureLabelLine(line, text, SIZE, SPACING, 1024, DIRECTION_RIGHT, font_);
    // "AB" with its spacing is 34, the space 12, and "WA" 32 + 1 + 16, 95 in all; the "W" after
    // the break is not counted.
    EXPECT_NEAR(line[0], 34.0f + 12.0f + 32.0f + 1.0f + 16.0f, 1e-4f);
    EXPECT_NEAR(line[1], 32.0f, 1e-4f);
    // A line too narrow for the second word ends at the wrap.
    MeasureLabelLine(line, text, SIZE, SPACING, 60, DIRECTION_RIGHT, font_);
    // The second word would end at 95, past 60, so the line stops before it; the space at the wrap
    // adds nothing and 33 remains.
    EXPECT_NEAR(line[0], 33.0f, 1e-4f);
}

} // namespace
