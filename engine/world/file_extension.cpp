/*
 * Cuts the extension out of a file name as a new string.
 */
#include "engine/world/file_extension.h"

EngineString GetExtension(const EngineString& name)
{
    const char* text = name.CStr();
    size_t i = name.Length();
    while (i > 0)
    {
        char c = text[i - 1];
        if (c == '.')
        {
            // Here i is one past the dot: "a.b" stops at i = 2, giving "b".
            return EngineString(text + i);
        }
        if (c == '\\' || c == '/' || c == '#')
        {
            break;
        }
        --i;
    }
    return EngineString();
}
