/*
 * Splits the text in one forward pass: it looks for a double bracket, reads the name, copies the
 * text up to the next bracket and resumes there. FX text goes to its own string and other sections
 * are appended to the code list.
 */
#include "engine/render/formats/shader_sections.h"

#include <cstring>

namespace formats
{

bool scanShaderSections(const char* data, uint64_t size, ShaderFileSections& sections, FormatError& error)
{
    sections = ShaderFileSections();
    if (!data || size == 0 || data[size - 1] != '\0')
        return error.set("Data block not NULL-terminated");
    // The check above guarantees a NUL within the block, so strlen cannot run past it.
    const uint64_t end = std::strlen(data);
    uint64_t at = 0;
    while (at < end)
    {
        if (!(data[at] == '[' && at + 1 < end && data[at + 1] == '['))
        {
            ++at;
            continue;
        }
        const uint64_t nameStart = at + 2;
        uint64_t nameEnd = nameStart;
        while (nameEnd < end && data[nameEnd] != ']' && data[nameEnd] != '\r' && data[nameEnd] != '\n')
            ++nameEnd;
        if (nameEnd + 1 >= end || data[nameEnd] != ']' || data[nameEnd + 1] != ']')
            return error.set("Error in section name");
        const uint64_t textStart = nameEnd + 2;
        uint64_t bracket = textStart;
        while (bracket < end && data[bracket] != '[')
            ++bracket;
        uint64_t textEnd = bracket;
        // In "[[A]]x\n[[B]]" the text starts at 5 and the bracket is at 7, so textEnd is 6 and the
        // text is "x". An empty section has no character to leave out, and going back one would
        // put the end before the start.
        if (bracket < end && bracket > textStart)
            textEnd = bracket - 1;
        ShaderSection section;
        section.name.assign(data + nameStart, nameEnd - nameStart);
        section.text.assign(data + textStart, textEnd - textStart);
        if (section.name == "FX")
        {
            sections.hasFx = true;
            sections.fx.swap(section.text);
        }
        else
        {
            sections.code.push_back(std::move(section));
        }
        at = bracket;
    }
    return true;
}

} // namespace formats
