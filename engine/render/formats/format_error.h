#pragma once

// The failure of one file-format reader: the text the resource puts after its name ("Texture resource '%s':
// %s"), and, for XML errors, the line the XML reader reported. A line below 0 means the message carries no
// line.

#include <string>

namespace formats
{

struct FormatError
{
    std::string message;
    int line = -1;

    // Always returns false, so that a reader can fail in one statement.
    bool set(const std::string& text, int at_line = -1)
    {
        message = text;
        line = at_line;
        return false;
    }
};

} // namespace formats
