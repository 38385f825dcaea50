#pragma once

// Lays a text out in the glyphs of a bitmap font: four writing directions, nine origins of the block, three
// alignments of the lines inside it, line breaks at 0x0A and word wrapping at spaces against a line width.
// Words and lines are measured by further passes of the same layout in its measuring modes. Labels lay their
// caption out into the billboard they list and report the measured size as their width and height.

#include "engine/host/base/engine_string.h"
#include "engine/render/api/render_api.h"

#include <cstdint>

struct Billboard;

// Codes of the block's origin, the writing direction and the line alignment.
enum LabelOrigin
{
    ORIGIN_TOP_LEFT = 230,
    ORIGIN_TOP_CENTER = 231,
    ORIGIN_TOP_RIGHT = 232,
    ORIGIN_CENTER_LEFT = 233,
    ORIGIN_CENTER = 234,
    ORIGIN_CENTER_RIGHT = 235,
    ORIGIN_BOTTOM_LEFT = 236,
    ORIGIN_BOTTOM_CENTER = 237,
    ORIGIN_BOTTOM_RIGHT = 238,
};

enum LabelDirection
{
    DIRECTION_LEFT = 240,
    DIRECTION_RIGHT = 241,
    DIRECTION_UP = 242,
    DIRECTION_DOWN = 243,
};

enum LabelAlign
{
    ALIGN_LEFT = 245,
    ALIGN_CENTER = 246,
    ALIGN_RIGHT = 247,
};

// The offset of a block of width x height whose origin point is the given corner or centre: (0, 0) for
// ORIGIN_TOP_LEFT and for codes that are no origin. Images place their quad the same way.
void OriginOffset(int origin, float width, float height, float* x, float* y);

// Lays text (UTF-8; wide_text, when not null, is a NUL-terminated 16-bit text used instead) out in font at
// size: one quad per glyph appended to item (null only measures). out_size receives the extent of the glyphs
// (width, height) without margin, offsets or scale. colour is handed on to the layout's own measuring pass
// only. spacing is added between glyphs; line_width wraps words; is_3d scales the quads by 0.01. With
// stop_at_line_end the layout ends at the first line break or wrap, with stop_at_space after the first space.
// A font of 0 gives (0, 0) and no quads.
void LayoutLabelText(float* out_size, Billboard* item, EngineString text, const float* colour, float size,
                     float spacing, float line_width, int origin, int direction, int align,
                     ResourceHandle font, bool is_3d, bool stop_at_line_end, bool stop_at_space,
                     const uint16_t* wide_text);

// The size of the word that starts at wide_text, up to and including the space that ends it.
void MeasureLabelWord(float* out_size, const uint16_t* wide_text, float size, float spacing, int direction,
                      ResourceHandle font);

// The size of the line that starts at wide_text, up to its line break or its wrap at line_width.
void MeasureLabelLine(float* out_size, const uint16_t* wide_text, float size, float spacing, float line_width,
                      int direction, ResourceHandle font);
