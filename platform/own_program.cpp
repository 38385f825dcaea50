/*
 * Compares a given name with the running executable's file name, after WithoutExe has shortened
 * both. OwnFileName yields "" when the /proc/self/exe link cannot be read, and then no name
 * matches.
 */
#include "platform/own_program.h"

#include <climits>
#include <string>
#include <strings.h>
#include <unistd.h>

namespace platform
{
namespace
{

std::string WithoutExe(std::string name)
{
    // A name that is only ".exe" stays whole.
    if (name.size() > 4 && strcasecmp(name.c_str() + name.size() - 4, ".exe") == 0)
    {
        name.resize(name.size() - 4);
    }
    return name;
}

std::string OwnFileName()
{
    char path[PATH_MAX];
    // readlink writes no terminator, so the string below is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
    if (length <= 0)
    {
        return std::string();
    }
    const std::string full(path, static_cast<size_t>(length));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? full : full.substr(slash + 1);
}

} // namespace

bool IsOwnProgramName(const char* moduleFileName)
{
    if (moduleFileName == nullptr || *moduleFileName == '\0')
    {
        return false;
    }
    const std::string own = WithoutExe(OwnFileName());
    return !own.empty() && strcasecmp(own.c_str(), WithoutExe(moduleFileName).c_str()) == 0;
}

} // namespace platform
