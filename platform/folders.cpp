/*
 * Wraps the working directory calls, folder creation and path canonicalisation, reporting failure
 * as false or "".
 */
#include "platform/folders.h"

#include "platform/path.h"

#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{

std::string GetCurrentFolder()
{
    char buffer[PATH_MAX];
    return getcwd(buffer, sizeof(buffer)) ? std::string(buffer) : std::string();
}

bool SetCurrentFolder(const char* folder)
{
    // The name reaches chdir as given, without ResolvePath.
    return folder != nullptr && chdir(folder) == 0;
}

bool CreateFolder(const char* name)
{
    const std::string path = ResolvePath(name);
    if (path.empty())
    {
        return false;
    }
    struct stat existing;
    // mkdir fails when the name is already taken, so stat then decides: an existing folder gives
    // true, a plain file false.
    return mkdir(path.c_str(), 0777) == 0 ||
           (stat(path.c_str(), &existing) == 0 && S_ISDIR(existing.st_mode));
}

std::string GetFullPathName(const char* name)
{
    std::string resolved = ResolvePath(name);
    // Given a null buffer, realpath allocates the result, which has to be freed after the copy.
    char* full = realpath(resolved.c_str(), nullptr);
    if (full == nullptr)
    {
        return std::string();
    }
    std::string result = full;
    std::free(full);
    return result;
}

} // namespace platform
