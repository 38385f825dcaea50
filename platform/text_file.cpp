/*
 * Sizes a file by seeking, reads it in one call and folds its line ends in place, so the text
 * handed back can be shorter than the file.
 */
#include "platform/text_file.h"

#include "platform/path.h"

#include <cstdio>
#include <new>

namespace platform
{

std::unique_ptr<char[]> ReadTextModeFile(const char* name, long largest, size_t* length)
{
    FILE* file = OpenFile(name, "rt");
    if (file == nullptr)
        return nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size <= 0 || size > largest || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<char[]> text(new (std::nothrow) char[static_cast<size_t>(size) + 1]);
    if (text == nullptr)
    {
        std::fclose(file);
        return nullptr;
    }
    const size_t read = std::fread(text.get(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    const size_t folded = FoldTextModeLineEnds(text.get(), read);
    // The NUL goes at the folded length, not at size: "a\r\nb" is 4 bytes in the file and 3 in the
    // text.
    text[folded] = '\0';
    if (length != nullptr)
        *length = folded;
    return text;
}

} // namespace platform
