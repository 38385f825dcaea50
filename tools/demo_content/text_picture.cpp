/*
 * Sets a line of text by walking its code points and adding up advances and kerning, both in font
 * units scaled to pixels. Measuring and drawing follow the same steps, so a change to the spacing
 * in one must be made in the other, or centred text drifts off its middle.
 */
#include "tools/demo_content/text_picture.h"

#include "tools/demo_content/utf8_text.h"

#include <cmath>

namespace demo_content
{

float text_width(const media_writer::Face& face, const std::string& text, float em)
{
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, em);
    const std::vector<uint32_t> codes = characters_of(text);
    float width = 0;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, static_cast<int>(codes[i]), &advance, &bearing);
        width += advance * scale;
        if (i + 1 < codes.size())
            width += scale * stbtt_GetCodepointKernAdvance(&face.info, static_cast<int>(codes[i]),
                                                           static_cast<int>(codes[i + 1]));
    }
    return width;
}

float fitting_em(const media_writer::Face& face, const std::string& text, float em, float max_width)
{
    const float width = text_width(face, text, em);
    // Width grows in proportion to the em, so one division is enough: 300 pixels at em 30 with
    // room for 216 gives em 21.6.
    return width > max_width ? em * max_width / width : em;
}

void draw_centred_text(const media_writer::Face& face, const std::string& text, float em, int centre_x,
                       int baseline, media_writer::Coverage& cover)
{
    const float scale = stbtt_ScaleForMappingEmToPixels(&face.info, em);
    const std::vector<uint32_t> codes = characters_of(text);
    float pen = centre_x - text_width(face, text, em) * 0.5f;
    for (size_t i = 0; i < codes.size(); ++i)
    {
        const int code = static_cast<int>(codes[i]);
        // Only the drawn position is rounded; pen keeps its fraction, so rounding errors don't add
        // up along the line.
        media_writer::drawGlyph(face, scale, code, static_cast<int>(std::lround(pen)), baseline, 0, 0,
                                cover.width, cover.height, cover);
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&face.info, code, &advance, &bearing);
        pen += advance * scale;
        if (i + 1 < codes.size())
            pen += scale * stbtt_GetCodepointKernAdvance(&face.info, code, static_cast<int>(codes[i + 1]));
    }
}

} // namespace demo_content
