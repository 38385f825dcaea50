// loadResourcesFromDirectories: every resource still unloaded is read from the first folder of a
// '|'-separated list that holds a file of its name. Names keep their "\" and letter case; the platform layer
// finds the file. A name that would leave the folders (rooted, or with a ".." part) is not read at all: such
// names come only from damaged or hostile packs and builds, as the pack manager's folder loader holds too.

#include "engine/host/base/path_helpers.h"
#include "engine/render/api/render_api.h"
#include "engine/render/core/engine_log_hook.h"
#include "platform/path.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace
{

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::vector<std::string> splitDirectories(const char* directories)
{
    std::vector<std::string> entries;
    std::string text = directories != nullptr ? directories : "";
    size_t begin = 0;
    while (true)
    {
        const size_t bar = text.find('|', begin);
        std::string entry = text.substr(begin, bar == std::string::npos ? std::string::npos : bar - begin);
        size_t first = 0;
        while (first < entry.size() && isBlank(entry[first]))
            ++first;
        size_t last = entry.size();
        while (last > first &&
               (entry[last - 1] == '/' || entry[last - 1] == '\\' || isBlank(entry[last - 1])))
            --last;
        entry = entry.substr(first, last - first);
        if (!entry.empty())
            entry += '/';
        entries.push_back(entry);
        if (bar == std::string::npos)
            break;
        begin = bar + 1;
    }
    return entries;
}

// The whole file with one NUL byte after it, in a buffer of exactly that size that is not cleared first;
// false when it cannot be read or is too large for an int size.
bool readWholeFile(FILE* file, std::unique_ptr<char[]>& buffer, int& size)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length < 0 || length >= INT_MAX || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    buffer.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
    if (buffer == nullptr ||
        std::fread(buffer.get(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        return false;
    buffer[length] = '\0';
    size = static_cast<int>(length) + 1;
    return true;
}

// The file of the resource's name from the first folder that holds one.
bool readFromFolders(const std::vector<std::string>& entries, const char* name,
                     std::unique_ptr<char[]>& buffer, int& size)
{
    if (!IsContainedName(name))
    {
        render_core::writeEngineLog(0, "Resource name '%s' leaves the data folder: not read", name);
        return false;
    }
    for (const std::string& entry : entries)
    {
        const std::string path = entry + "/" + name;
        render_core::writeEngineLog(2, ">>Related<< %s", path.c_str());
        FILE* file = platform::OpenFile(path.c_str(), "rb");
        if (file == nullptr)
            continue;
        const bool read = readWholeFile(file, buffer, size);
        std::fclose(file);
        return read;
    }
    return false;
}

} // namespace

bool loadResourcesFromDirectories(const char* directories)
{
    const std::vector<std::string> entries = splitDirectories(directories);
    bool result = true;
    for (ResourceHandle h = queryUnloadedResource(0); h != 0; h = queryUnloadedResource(0))
    {
        std::unique_ptr<char[]> buffer;
        int size = 0;
        if (readFromFolders(entries, getResourceName(h), buffer, size))
            result = loadResource(h, buffer.get(), size) && result;
        else
        {
            // Marks the resource as not to be asked for again, so the loop ends.
            loadResource(h, nullptr, 0);
            result = false;
        }
        // A loader that refused its data and left the resource unloaded would be handed the same file
        // forever.
        if (queryUnloadedResource(0) == h)
            setResourceLoadState(h, true, false);
    }
    return result;
}
