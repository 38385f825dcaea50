/*
 * Turns a string into overlay quads: each byte picks its glyph cell, its index in the string
 * shifts the quad to the right, and the 16 numbers go to showOverlay one character at a time.
 */
#include "engine/render/text/overlay_text.h"

#include "engine/render/api/render_api.h"

namespace
{
const float CELL = 0.0625f; // one of 16 cells
}

void overlayTextGlyphQuad(unsigned char c, int index, float x, float y, float size, float corners[16])
{
    const float u0 = (c % 16) * CELL;
    const float u1 = u0 + CELL;
    // v falls from 1 at the top row: byte 65 has column 1 and row 4, so u0 is 0.0625 and vTop is
    // 0.75.
    const float vTop = 1.0f - (c / 16) * CELL;
    const float vBottom = vTop - CELL;
    // Cells are size wide and advance by half of that, so neighbours overlap by half.
    const float x0 = x + index * size * 0.5f;
    const float x1 = x + (0.5f * index + 1.0f) * size;
    const float quad[16] = {x0, y,        u0, vTop,    x0, y + size, u0, vBottom,
                            x1, y + size, u1, vBottom, x1, y,        u1, vTop};
    for (int i = 0; i < 16; ++i)
        corners[i] = quad[i];
}

void drawOverlayText(const char* text, float x, float y, float size, float r, float g, float b,
                     ResourceHandle fontMaterial, int layer)
{
    if (text == nullptr)
        return;
    for (int i = 0; text[i] != '\0'; ++i)
    {
        float q[16];
        // Where char is signed, the cast keeps bytes above 127 from giving negative columns and
        // rows.
        overlayTextGlyphQuad(static_cast<unsigned char>(text[i]), i, x, y, size, q);
        showOverlay(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], q[8], q[9], q[10], q[11], q[12], q[13],
                    q[14], q[15], r, g, b, 1.0f, fontMaterial, layer);
    }
}
