#pragma once

// The text of a Code resource as it is stored: include directives taken out (each remembered with the place
// where the included text goes), flag tokens cut to their five characters and gathered into a mask. Comments
// are copied but hide directives and flags: a line comment runs from "//" to the next CR or LF, a block
// comment from "/*" to the next "*/", and "/*/" opens and closes one at once.

#include "engine/render/formats/format_error.h"

#include <cstdint>
#include <string>
#include <vector>

namespace formats
{

struct CodeIncludeRef
{
    std::string name;      // the Code resource to include
    uint32_t position = 0; // where its assembled text goes in the stored text
};

struct CodeText
{
    std::string text;
    uint32_t flagMask = 0;                // flags of this text only, not of its includes
    std::vector<CodeIncludeRef> includes; // in the order the directives stand
};

// Reads length bytes of GLSL; the text ends at the first NUL. An include directive takes the name between the
// first and the last double quote of its line; its whole line but the line end is dropped. A directive with
// an empty name is dropped and includes nothing. Error: "Invalid #include syntax" (fewer than two quotes on
// the line).
bool readCodeText(const char* data, uint64_t length, CodeText& code, FormatError& error);

// The stored text with each include's text inserted at its position, in list order, each insertion moving the
// later positions by what was inserted before them. texts holds one text per include; positions beyond the
// text go to its end.
std::string spliceIncludes(const std::string& text, const std::vector<CodeIncludeRef>& includes,
                           const std::vector<std::string>& texts);

} // namespace formats
