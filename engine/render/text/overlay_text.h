#pragma once

// A line of text drawn as overlay quads, one per character, from a font material whose texture holds 16 x 16
// glyph cells (the glyph of byte c in column c mod 16, row c / 16 from the top).

// The quad of the character at position index: four corners of x, y, u, v in the order showOverlay takes.
void overlayTextGlyphQuad(unsigned char c, int index, float x, float y, float size, float corners[16]);
