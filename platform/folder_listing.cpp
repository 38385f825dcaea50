/*
 * Resolves a folder name, collects its entries through a directory stream and sorts them.
 */
#include "platform/folder_listing.h"

#include "platform/path.h"

#include <algorithm>
#include <dirent.h>

namespace platform
{

std::vector<std::string> ListFolder(const char* folder)
{
    std::vector<std::string> names;
    const std::string path = ResolvePath(folder);
    // A null or empty folder name resolves to "", and the working directory is listed.
    DIR* dir = opendir(path.empty() ? "." : path.c_str());
    if (dir == nullptr)
    {
        return names;
    }
    while (const dirent* entry = readdir(dir))
    {
        // Copied, since the next readdir may overwrite the entry.
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
        {
            names.push_back(name);
        }
    }
    closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace platform
