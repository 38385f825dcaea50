#pragma once

// Lines of text drawn from a TrueType face into glyph coverage, for the pictures and the film that show a
// title. The texts are UTF-8.

#include "tools/media_writer/font_renderer.h"

#include <string>

namespace demo_content
{

// The advance width in pixels of the text set with an em of em pixels.
float text_width(const media_writer::Face& face, const std::string& text, float em);

// The em, at most em, at which the text is no wider than max_width pixels.
float fitting_em(const media_writer::Face& face, const std::string& text, float em, float max_width);

// Adds the text, centred on (centre_x, baseline) with an em of em pixels, into the coverage.
void draw_centred_text(const media_writer::Face& face, const std::string& text, float em, int centre_x,
                       int baseline, media_writer::Coverage& cover);

} // namespace demo_content
