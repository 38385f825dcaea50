// loadResourcesFromDirectories: every resource still unloaded is read from the first folder of a
// '|'-separated list that holds a file of its name. Names keep their "\" and letter case; the platform layer
// finds the file.

#include "engine/render/api/engine_log_hook.h"
#include "engine/render/api/render_api.h"
#include "platform/path.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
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

// The whole file with one NUL byte after it; false when it cannot be read or is too large for an int size.
bool readWholeFile(FILE* file, std::vector<char>& buffer)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long length = std::ftell(file);
    if (length < 0 || length >= INT_MAX || std::fseek(file, 0, SEEK_SET) != 0)
        return false;
    buffer.assign(static_cast<size_t>(length) + 1, '\0');
    return std::fread(buffer.data(), 1, static_cast<size_t>(length), file) == static_cast<size_t>(length);
}

} // namespace

bool loadResourcesFromDirectories(const char* directories)
{
    const std::vector<std::string> entries = splitDirectories(directories);
    bool result = true;
    for (ResourceHandle h = queryUnloadedResource(0); h != 0; h = queryUnloadedResource(0))
    {
        std::vector<char> buffer;
        bool read = false;
        for (const std::string& entry : entries)
        {
            const std::string path = entry + "/" + getResourceName(h);
            render_core::writeEngineLog(2, ">>Related<< %s", path.c_str());
            FILE* file = platform::OpenFile(path.c_str(), "rb");
            if (file == nullptr)
                continue;
            read = readWholeFile(file, buffer);
            std::fclose(file);
            break;
        }
        if (read)
            result = loadResource(h, buffer.data(), static_cast<int>(buffer.size())) && result;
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
