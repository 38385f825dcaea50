// The text-file layer under the settings files: the bytes are written to a file and read back the way a file
// opened "rt" was read. The text must be the bytes with each CR LF pair made one LF, ended by one NUL, and a
// file larger than the limit must be refused.

#include "platform/text_file.h"
#include "engine/host/base/path_helpers.h"
#include "tests/platform/temp_folder.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace
{

std::string FoldedLineEnds(const uint8_t* data, size_t size)
{
    std::string text;
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == '\r' && i + 1 < size && data[i + 1] == '\n')
            continue;
        text.push_back(static_cast<char>(data[i]));
    }
    return text;
}

void CheckText(const char* text, size_t length, const std::string& expected)
{
    if (length != expected.size() || std::memcmp(text, expected.data(), length) != 0 || text[length] != '\0')
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TempFolder folder;
    // Written under another letter case than it is read with, as settings names from the game are.
    folder.Write("Engine.config", std::string(reinterpret_cast<const char*>(data), size));
    const std::string asked = folder.Path() + "\\ENGINE.CONFIG";
    const std::string expected = FoldedLineEnds(data, size);

    size_t length = 0;
    std::unique_ptr<char[]> text = platform::ReadTextModeFile(asked.c_str(), 1 << 20, &length);
    if ((text == nullptr) != (size == 0))
        __builtin_trap();
    if (text != nullptr)
        CheckText(text.get(), length, expected);
    if (size != 0 && platform::ReadTextModeFile(asked.c_str(), static_cast<long>(size) - 1) != nullptr)
        __builtin_trap();

    char* engineText = ReadTextFile(asked.c_str());
    if ((engineText == nullptr) != (size == 0))
        __builtin_trap();
    if (engineText != nullptr)
        CheckText(engineText, expected.size(), expected);
    std::free(engineText);
    return 0;
}
