// What the film player asks of the world: its subtitles are laid out as labels are.

#include "engine/world/label_text_layout.h"
#include "engine/world/world.h"

void World::LayoutText(Billboard& block, const EngineString& text, const float* colour, float size,
                       float spacing, float line_width, int32_t origin, int32_t direction, int32_t align,
                       ResourceHandle font)
{
    float extent[2] = {0.0f, 0.0f};
    LayoutLabelText(extent, &block, text, colour, size, spacing, line_width, origin, direction, align, font,
                    false, false, false, nullptr);
}
