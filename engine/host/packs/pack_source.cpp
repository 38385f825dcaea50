#include "engine/host/packs/pack_source.h"

#include <climits>
#include <cstring>

FilePackSource::FilePackSource(FILE* file) : file_(file), size_(0)
{
    if (file_ != nullptr && std::fseek(file_, 0, SEEK_END) == 0)
    {
        const long length = std::ftell(file_);
        size_ = length > 0 ? static_cast<uint64_t>(length) : 0;
    }
}

FilePackSource::~FilePackSource()
{
    if (file_ != nullptr)
    {
        std::fclose(file_);
    }
}

bool FilePackSource::ReadAt(uint64_t offset, void* dest, size_t count)
{
    if (file_ == nullptr || offset > static_cast<uint64_t>(LONG_MAX) ||
        std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
    {
        return false;
    }
    return std::fread(dest, 1, count, file_) == count;
}

bool MemoryPackSource::ReadAt(uint64_t offset, void* dest, size_t count)
{
    if (offset > size_ || count > size_ - offset)
    {
        return false;
    }
    if (count != 0)
    {
        std::memcpy(dest, data_ + offset, count);
    }
    return true;
}
