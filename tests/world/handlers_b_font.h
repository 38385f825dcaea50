#pragma once

// A bitmap font of known glyphs for layout tests: a 16-unit line, "A", "B" and "a" half a line wide, "W" a
// whole line wide, each glyph its own texture rectangle; every other code has no glyph.

#include "tools/media_writer/efo_writer.h"

#include <cstdint>

namespace handlers_b
{

const uint32_t FONT_HEIGHT = 16;

// Its image is no picture; a test that draws the glyphs puts one in.
inline media_writer::EfoSpec TestFontSpec()
{
    media_writer::EfoSpec spec;
    spec.height = FONT_HEIGHT;
    spec.glyphs.resize(media_writer::efoGlyphCount(spec));
    // Records count from code 33.
    spec.glyphs['A' - 33] = {0, 32768, 0, 65535, 500};
    spec.glyphs['B' - 33] = {32768, 65535, 0, 32768, 500};
    spec.glyphs['a' - 33] = {0, 16384, 32768, 65535, 500};
    spec.glyphs['W' - 33] = {16384, 65535, 32768, 65535, 1000};
    spec.image = {'D', 'D', 'S', ' '};
    return spec;
}

inline media_writer::Bytes TestFontFile()
{
    return media_writer::writeEfo(TestFontSpec());
}

} // namespace handlers_b
