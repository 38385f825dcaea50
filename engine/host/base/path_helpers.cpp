/*
 * Splits, cuts and checks file names, and opens or reads the files behind them through the
 * platform layer. The name helpers work on the text alone and never touch the disk. StripExtension
 * and CutAtLast both find their cut with strrchr and leave the copying to Prefix.
 */
#include "engine/host/base/path_helpers.h"

#include "platform/path.h"
#include "platform/text_file.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

// end must point into text's own buffer, because the length is the distance from its start: "a.b"
// cut at the dot gives 1.
EngineString Prefix(const EngineString& text, const char* end)
{
    EngineString result;
    const size_t length = static_cast<size_t>(end - text.CStr());
    result.Reserve(length);
    std::memcpy(result.Data(), text.CStr(), length);
    result.Data()[length] = '\0';
    return result;
}

} // namespace

EngineString ShownPath(const char* path)
{
    return platform::ResolvePath(path).c_str();
}

bool FileExists(const EngineString& path)
{
    if (path.IsEmpty())
        return false;
    FILE* file = platform::OpenFile(path.CStr(), "rb");
    if (file == nullptr)
        return false;
    std::fclose(file);
    return true;
}

char* ReadTextFile(EngineString path)
{
    size_t length = 0;
    const std::unique_ptr<char[]> text = platform::ReadTextModeFile(path.CStr(), LONG_MAX, &length);
    if (text == nullptr)
        return nullptr;
    // The callers free the text with free().
    char* copy = static_cast<char*>(std::malloc(length + 1));
    // The extra byte carries the terminator along. A failed malloc gives null, just as a failed
    // read does.
    if (copy != nullptr)
        std::memcpy(copy, text.get(), length + 1);
    return copy;
}

EngineString GetFileName(const EngineString& path)
{
    const char* text = path.CStr();
    const char* name = text;
    for (const char* c = text; *c != '\0'; ++c)
    {
        if (*c == '\\' || *c == '/')
            name = c + 1;
    }
    return EngineString(name);
}

EngineString StripExtension(const EngineString& path)
{
    // With the last dot in a folder, "maps.v2/readme" becomes "maps".
    const char* dot = std::strrchr(path.CStr(), '.');
    return dot == nullptr ? path : Prefix(path, dot);
}

EngineString CutAtLast(const EngineString& text, char c)
{
    const char* last = std::strrchr(text.CStr(), c);
    // strrchr finds the terminator for c == 0; cutting there is the whole text anyway.
    return last == nullptr ? text : Prefix(text, last);
}

bool IsContainedName(const char* name)
{
    if (name == nullptr || name[0] == '\\' || name[0] == '/')
    {
        return false;
    }
    const char* part = name;
    while (true)
    {
        const size_t length = std::strcspn(part, "\\/");
        // Only a component of exactly two dots is refused: "a/../b" fails at its second part,
        // while "a..b" and "..." pass.
        if (length == 2 && part[0] == '.' && part[1] == '.')
        {
            return false;
        }
        if (part[length] == '\0')
        {
            return true;
        }
        part += length + 1;
    }
}
