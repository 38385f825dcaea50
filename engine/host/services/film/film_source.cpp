/*
 * Feeds film bytes from a stdio file or a caller's memory block, each read continuing where the
 * last stopped.
 */
#include "engine/host/services/film/film_source.h"

#include "platform/path.h"

#include <cstring>
#include <limits>

FileFilmSource::~FileFilmSource()
{
    Close();
}

bool FileFilmSource::Open(const char* path, uint64_t offset)
{
    Close();
    file_ = platform::OpenFile(path, "rb");
    if (file_ == nullptr)
    {
        return false;
    }
    // fseek takes a long, so a larger offset is refused before the cast can alter it.
    if (offset > static_cast<uint64_t>(std::numeric_limits<long>::max()) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
    {
        Close();
        return false;
    }
    return true;
}

void FileFilmSource::Close()
{
    if (file_ != nullptr)
    {
        std::fclose(file_);
        file_ = nullptr;
    }
}

size_t FileFilmSource::Read(uint8_t* to, size_t count)
{
    return file_ != nullptr ? std::fread(to, 1, count, file_) : 0;
}

size_t MemoryFilmSource::Read(uint8_t* to, size_t count)
{
    const size_t left = size_ - position_;
    // With size 10, position 8 and count 4, 2 bytes are copied; the next read gives 0.
    const size_t n = count < left ? count : left;
    if (n != 0)
    {
        std::memcpy(to, data_ + position_, n);
        position_ += n;
    }
    return n;
}
