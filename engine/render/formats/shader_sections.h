#pragma once

// The section scan of a shader file (".esh"): "[[name]]" opens a section whose text runs up to the first '['
// after it, leaving out the character in front of that '[' (normally the line end before the next section),
// or to the end of the text. Characters outside sections are skipped. The section named exactly "FX" holds
// the FX XML (the last one counts); every other section is GLSL code.

#include "engine/render/formats/format_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

struct ShaderSection
{
    std::string name;
    std::string text;
};

struct ShaderFileSections
{
    std::vector<ShaderSection> code; // in file order
    bool hasFx = false;
    std::string fx;
};

// data is the resource's block, whose last byte must be the appended NUL; the text ends at the first NUL.
// Errors: "Data block not NULL-terminated", "Error in section name" (a "[[" whose name is not closed by "]]"
// on its line). On an error, sections holds the sections met before it.
bool scanShaderSections(const char* data, uint64_t size, ShaderFileSections& sections, FormatError& error);

} // namespace formats
