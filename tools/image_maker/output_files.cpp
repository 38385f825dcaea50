/*
 * Creates output folders one level at a time and writes whole files into them, reporting a failed
 * write on standard error; fopen creates no folders, so makeFolders has to run first.
 */
#include "tools/image_maker/output_files.h"

#include <cstdio>
#include <sys/stat.h>

namespace image_maker
{

void makeFolders(const std::string& folder, std::initializer_list<const char*> below)
{
    mkdir(folder.c_str(), 0755);
    for (const char* name : below)
    {
        mkdir((folder + "/" + name).c_str(), 0755);
    }
}

bool writeOutput(const char* tool, const std::string& path, const std::vector<uint8_t>& bytes)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // Buffered bytes may reach the disk only in fclose, so its failure also counts as a failed
    // write.
    if (file != nullptr && std::fclose(file) != 0)
    {
        ok = false;
    }
    if (!ok)
    {
        std::fprintf(stderr, "%s: cannot write '%s'\n", tool, path.c_str());
    }
    return ok;
}

} // namespace image_maker
