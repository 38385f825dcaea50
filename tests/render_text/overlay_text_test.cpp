/*
 * Checks the quads built for overlay text: where a character's cell lies on screen and which cell
 * of a 16 x 16 glyph texture it samples, as four corners of x, y, u, v.
 */
#include "engine/render/text/overlay_text.h"

#include <gtest/gtest.h>

TEST(OverlayText, GlyphCellOfA)
{
    float q[16];
    overlayTextGlyphQuad('A', 0, 0.25f, 0.5f, 0.1f, q);
    // Byte 65: column 1, row 4 counted from the top of the texture.
    const float expected[16] = {0.25f, 0.5f, 0.0625f, 0.75f,   0.25f, 0.6f, 0.0625f, 0.6875f,
                                0.35f, 0.6f, 0.125f,  0.6875f, 0.35f, 0.5f, 0.125f,  0.75f};
    for (int i = 0; i < 16; ++i)
        EXPECT_FLOAT_EQ(q[i], expected[i]) << i;
}

TEST(OverlayText, CellsAdvanceByHalfTheirSizeAndHighBytesAreUnsigned)
{
    float first[16], second[16];
    overlayTextGlyphQuad('x', 0, 0.0f, 0.0f, 0.2f, first);
    overlayTextGlyphQuad('x', 1, 0.0f, 0.0f, 0.2f, second);
    EXPECT_FLOAT_EQ(second[0] - first[0], 0.1f);
    EXPECT_FLOAT_EQ(second[8] - second[0], 0.2f); // each cell is size wide

    float last[16];
    // Byte 255 is column 15, row 15: u starts at 15/16 = 0.9375 and v runs from 1/16 down to 0.
    overlayTextGlyphQuad(static_cast<unsigned char>('\xFF'), 0, 0.0f, 0.0f, 1.0f, last);
    EXPECT_FLOAT_EQ(last[2], 0.9375f);
    EXPECT_FLOAT_EQ(last[3], 0.0625f);
    EXPECT_FLOAT_EQ(last[7], 0.0f);
}
