#include "launcher/read_file_buffer.h"

#include "platform/path.h"

#include <cstdio>

namespace Setup
{
namespace
{

// Settings files are a few kilobytes; anything past this is not one of them.
const long kLargestSettingsFile = 16L * 1024 * 1024;

} // namespace

std::unique_ptr<char[]> ReadFileToBuffer(const wxString& path)
{
    const wxScopedCharBuffer name = path.utf8_str();
    FILE* file = platform::OpenFile(name.data(), "rt");
    if (file == nullptr)
    {
        return nullptr;
    }
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        size = std::ftell(file);
    }
    if (size <= 0 || size > kLargestSettingsFile || std::fseek(file, 0, SEEK_SET) != 0)
    {
        std::fclose(file);
        return nullptr;
    }
    std::unique_ptr<char[]> text(new char[static_cast<size_t>(size) + 1]);
    size_t length = std::fread(text.get(), 1, static_cast<size_t>(size), file);
    std::fclose(file);
    length = platform::FoldTextModeLineEnds(text.get(), length);
    text[length] = '\0';
    return text;
}

} // namespace Setup
