#include "platform/path.h"

#include "platform/text_case.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cstring>
#include <vector>

namespace platform
{
namespace
{

bool Exists(const std::string& path)
{
    struct stat info;
    return !path.empty() && stat(path.c_str(), &info) == 0;
}

// The entry of folder whose name equals component ignoring case. Where several do (a folder holding both "a"
// and "A"), the byte-wise smallest wins, so the answer does not depend on the order the file system lists
// them in.
bool FindIgnoringCase(const std::string& folder, const std::string& component, std::string* found)
{
    DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
    if (dir == nullptr)
        return false;
    bool any = false;
    while (const dirent* entry = readdir(dir))
    {
        if (!EqualsIgnoringAsciiCase(entry->d_name, component.c_str()))
            continue;
        if (!any || std::strcmp(entry->d_name, found->c_str()) < 0)
            *found = entry->d_name;
        any = true;
    }
    closedir(dir);
    return any;
}

std::vector<std::string> SplitComponents(const std::string& path)
{
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size())
    {
        size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        if (end > start)
            parts.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return parts;
}

void AppendComponent(std::string* path, const std::string& component)
{
    if (!path->empty() && path->back() != '/')
        path->push_back('/');
    path->append(component);
}

} // namespace

std::string ResolvePath(const char* name)
{
    if (name == nullptr)
        return std::string();
    std::string path(name);
    for (char& c : path)
    {
        if (c == '\\')
            c = '/';
    }
    if (path.empty() || Exists(path))
        return path;

    const bool absolute = path[0] == '/';
    const bool trailing = path.back() == '/';
    const std::vector<std::string> parts = SplitComponents(path);

    std::string resolved = absolute ? "/" : "";
    bool matching = true;
    for (const std::string& part : parts)
    {
        if (matching && part != "." && part != "..")
        {
            std::string candidate = resolved;
            AppendComponent(&candidate, part);
            std::string found;
            if (!Exists(candidate))
            {
                if (FindIgnoringCase(resolved, part, &found))
                {
                    AppendComponent(&resolved, found);
                    continue;
                }
                // Nothing further down can exist: keep the rest as given, for a file about to be created.
                matching = false;
            }
        }
        AppendComponent(&resolved, part);
    }
    if (trailing && (resolved.empty() || resolved.back() != '/'))
        resolved.push_back('/');
    return resolved;
}

FILE* OpenFile(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr)
        return nullptr;
    // Linux has no text mode: "rt" reads and "wt" writes the bytes unchanged, with no CR LF translation. Drop
    // the "t" so the C library sees a mode it documents.
    char plain_mode[8];
    size_t length = 0;
    for (const char* c = mode; *c != '\0' && length + 1 < sizeof(plain_mode); ++c)
    {
        if (*c != 't')
            plain_mode[length++] = *c;
    }
    plain_mode[length] = '\0';
    const std::string path = ResolvePath(name);
    if (path.empty())
        return nullptr;
    FILE* file = std::fopen(path.c_str(), plain_mode);
    // Linux opens a folder for reading where Windows refuses it; refuse it too, so that a folder never passes
    // for a file.
    struct stat info;
    if (file != nullptr && fstat(fileno(file), &info) == 0 && S_ISDIR(info.st_mode))
    {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

size_t FoldTextModeLineEnds(char* text, size_t length)
{
    size_t out = 0;
    for (size_t in = 0; in < length; ++in)
    {
        if (text[in] == '\r' && in + 1 < length && text[in + 1] == '\n')
            continue;
        text[out++] = text[in];
    }
    return out;
}

bool PathExists(const char* name)
{
    return Exists(ResolvePath(name));
}

} // namespace platform
