#include "tools/demo_content/utf8_text.h"

#include "engine/host/base/text_helpers.h"

namespace demo_content
{

std::vector<uint32_t> characters_of(const std::string& text)
{
    // A character takes one 16-bit unit at most per byte, and the conversion writes its 0 one unit beyond.
    std::vector<uint16_t> units(text.size() + 1, 0);
    Utf8ToUtf16(text.data(), text.data() + text.size(), units.data(), units.data() + text.size(), 1);
    std::vector<uint32_t> characters;
    for (uint16_t unit : units)
    {
        if (unit == 0)
            break;
        characters.push_back(unit);
    }
    return characters;
}

} // namespace demo_content
