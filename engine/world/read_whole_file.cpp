/*
 * Measures a file by seeking to its end, then reads it in one call into a malloc'd buffer.
 */
#include "engine/world/read_whole_file.h"

#include "platform/path.h"

#include <cstdio>
#include <cstdlib>

char* ReadWholeFile(const EngineString& path, size_t* size)
{
    FILE* file = platform::OpenFile(path.CStr(), "rb");
    if (file == nullptr)
    {
        return nullptr;
    }
    char* buffer = nullptr;
    // Stays -1 if the seek fails, so the length test below skips the read.
    long length = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
    {
        length = std::ftell(file);
    }
    // A folder opens on Linux but has no length to read.
    if (length > 0 && std::fseek(file, 0, SEEK_SET) == 0)
    {
        // The extra byte holds the NUL: a 5-byte file takes 6.
        buffer = static_cast<char*>(std::malloc(static_cast<size_t>(length) + 1));
        if (buffer != nullptr &&
            std::fread(buffer, 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        {
            // A short read discards the partial data; the null pointer then yields the failure
            // result after the file is closed.
            std::free(buffer);
            buffer = nullptr;
        }
    }
    std::fclose(file);
    if (buffer == nullptr)
    {
        return nullptr;
    }
    buffer[length] = '\0';
    if (size != nullptr)
    {
        *size = static_cast<size_t>(length);
    }
    return buffer;
}
