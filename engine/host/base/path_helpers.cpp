#include "engine/host/base/path_helpers.h"

#include "platform/path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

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
    // "rt" reads the bytes unchanged on Linux; the CR LF translation that Windows' text mode did follows
    // below.
    FILE* file = platform::OpenFile(path.CStr(), "rt");
    if (file == nullptr)
        return nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return nullptr;
    }
    char* text = static_cast<char*>(std::malloc(static_cast<size_t>(size) + 1));
    if (text == nullptr)
    {
        std::fclose(file);
        return nullptr;
    }
    const size_t read = std::fread(text, 1, static_cast<size_t>(size), file);
    std::fclose(file);
    text[platform::FoldTextModeLineEnds(text, read)] = '\0';
    return text;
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
    const char* dot = std::strrchr(path.CStr(), '.');
    return dot == nullptr ? path : Prefix(path, dot);
}

EngineString CutAtLast(const EngineString& text, char c)
{
    const char* last = std::strrchr(text.CStr(), c);
    // strrchr finds the terminator for c == 0; cutting there is the whole text anyway.
    return last == nullptr ? text : Prefix(text, last);
}
