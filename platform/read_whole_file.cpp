/*
 * Measures a file by seeking to its end, reads it in one call into a buffer with room for a NUL
 * and an optional zeroed tail, and hands back either the complete bytes or null. The shorter
 * overload is the longer one with no tail.
 */
#include "platform/read_whole_file.h"

#include "platform/path.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

namespace platform
{

std::unique_ptr<char[]> ReadWholeFile(const char* name, size_t* size)
{
    return ReadWholeFile(name, size, 0);
}

std::unique_ptr<char[]> ReadWholeFile(const char* name, size_t* size, size_t zeroed_tail)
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
    // A folder opens on Linux but has no length to read; the NUL and the tail must fit beside the bytes.
    if (length > 0 && zeroed_tail < SIZE_MAX / 2 && static_cast<unsigned long>(length) < SIZE_MAX / 2 &&
        std::fseek(file, 0, SEEK_SET) == 0)
    {
        buffer.reset(new (std::nothrow) char[static_cast<size_t>(length) + 1 + zeroed_tail]);
        if (buffer != nullptr &&
            std::fread(buffer.get(), 1, static_cast<size_t>(length), file) != static_cast<size_t>(length))
        {
            // A short read drops the buffer, so the null test after the close covers a failed
            // seek, a failed allocation and a partial read alike.
            buffer.reset();
        }
    }
    std::fclose(file);
    if (buffer == nullptr)
    {
        return nullptr;
    }
    // With length 5 and zeroed_tail 3 the buffer has 9 bytes, and bytes 5 to 8 are cleared here.
    std::memset(buffer.get() + length, 0, 1 + zeroed_tail);
    if (size != nullptr)
    {
        *size = static_cast<size_t>(length);
    }
    return buffer;
}

} // namespace platform
