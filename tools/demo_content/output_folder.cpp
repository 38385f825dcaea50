/*
 * Turns resource names into slash-separated paths and writes byte or text files below one root
 * folder, text going through the same byte route.
 */
#include "tools/demo_content/output_folder.h"

#include "tools/image_maker/output_files.h"

#include <filesystem>
#include <system_error>

namespace demo_content
{

std::string resource_path(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\')
            c = '/';
    return path;
}

bool OutputFolder::write(const std::string& path, const std::vector<uint8_t>& bytes) const
{
    const std::filesystem::path full = std::filesystem::path(root_) / path;
    std::error_code error;
    // Given an error code, a filesystem failure here does not throw; the result returned is that
    // of the write below.
    std::filesystem::create_directories(full.parent_path(), error);
    return image_maker::writeOutput("demo_content", full.string(), bytes);
}

bool OutputFolder::write_text(const std::string& path, const std::string& text) const
{
    return write(path, std::vector<uint8_t>(text.begin(), text.end()));
}

} // namespace demo_content
