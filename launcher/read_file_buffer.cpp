#include "launcher/read_file_buffer.h"

#include "platform/text_file.h"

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
    return platform::ReadTextModeFile(name.data(), kLargestSettingsFile);
}

} // namespace Setup
