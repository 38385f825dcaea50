#include "platform/read_whole_file.h"

#include "platform/path.h"

#include <cstdio>
#include <new>

namespace platform
{

std::unique_ptr<char[]> ReadWholeFile(const char* name, size_t* size)
{
    FILE* file = OpenFile(name, "rb");
    if (file == nullptr)
    {
        return nullptr;
    }
    std::unique_ptr<char[]> buffer;
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        length = std::ftell(file);
    }
    // A folder opens on Linux but has no length to read.
    if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0)
    {
        buffer.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1]);
        if (buffer != nullptr &&
            std::fread(buffer.get(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        {
            buffer.reset();
        }
    }
    std::fclose(file);
    if (buffer == nullptr)
    {
        return nullptr;
    }
    buffer[static_cast<size_t>(length)] = '\0';
    if (size != nullptr)
    {
        *size = static_cast<size_t>(length);
    }
    return buffer;
}

} // namespace platform
