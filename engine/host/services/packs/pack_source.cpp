#include "engine/host/services/packs/pack_source.h"

#include "engine/host/services/packs/memory_poisoning.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

// The window begins at a multiple of the page size in the file and in memory, so that each byte lands at the
// place in its page where it lies in the file's page: the system copies pages fastest so.
const size_t kWindowAlign = 4096;

} // namespace

FilePackSource::FilePackSource(FILE* file)
    : file_(file), size_(0), position_(UINT64_MAX), window_(nullptr), window_bytes_(0), window_start_(0),
      window_fill_(0), marked_lent_(nullptr), marked_lent_size_(0)
{
    if (file_ == nullptr)
    {
        return;
    }
    // The window does the buffering: the C library's own buffer would copy every byte once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (std::fseek(file_, 0, SEEK_END) == 0)
    {
        const long length = std::ftell(file_);
        size_ = length > 0 ? static_cast<uint64_t>(length) : 0;
    }
    // A small file needs no more window than itself.
    window_bytes_ = size_ < kWindowBytes ? static_cast<size_t>(size_) : kWindowBytes;
}

FilePackSource::~FilePackSource()
{
    if (storage_ != nullptr)
    {
        ASAN_UNPOISON_MEMORY_REGION(storage_.get(), window_bytes_ + kWindowAlign + 1);
    }
    if (file_ != nullptr)
    {
        std::fclose(file_);
    }
}

bool FilePackSource::ReadFromFile(uint64_t offset, void* dest, size_t count)
{
    if (file_ == nullptr || offset > static_cast<uint64_t>(LONG_MAX))
    {
        return false;
    }
    if (offset != position_ && std::fseek(file_, static_cast<long>(offset), SEEK_SET) != 0)
    {
        position_ = UINT64_MAX;
        return false;
    }
    const size_t read = std::fread(dest, 1, count, file_);
    position_ = read == count ? offset + count : UINT64_MAX;
    return read == count;
}

bool FilePackSource::ReadAt(uint64_t offset, void* dest, size_t count)
{
    if (offset > size_ || count > size_ - offset)
    {
        return false;
    }
    if (count > kLargestWindowRead)
    {
        return ReadFromFile(offset, dest, count);
    }
    if (!Cover(offset, count))
    {
        return false;
    }
    if (count != 0)
    {
        std::memcpy(dest, window_ + (offset - window_start_), count);
    }
    return true;
}

char* FilePackSource::LendElsewhere(uint64_t offset, size_t count)
{
    if (offset > size_ || count > size_ - offset || count > kLargestWindowRead)
    {
        return nullptr;
    }
    if (!Cover(offset, count))
    {
        return nullptr;
    }
    uint8_t* lent = window_ + (offset - window_start_);
    MarkLent(lent, count);
    return reinterpret_cast<char*>(lent);
}

void FilePackSource::MarkLent(uint8_t* lent, size_t count)
{
    // The rest of the window is not the entry's: marked unreadable until the next call.
    if (marked_lent_ == nullptr)
        ASAN_POISON_MEMORY_REGION(window_, window_bytes_ + 1);
    else
        ASAN_POISON_MEMORY_REGION(marked_lent_, marked_lent_size_);
    ASAN_UNPOISON_MEMORY_REGION(lent, count + 1);
    marked_lent_ = lent;
    marked_lent_size_ = count + 1;
}

bool FilePackSource::Cover(uint64_t offset, size_t count)
{
    if (window_ != nullptr && marked_lent_ != nullptr)
    {
        ASAN_UNPOISON_MEMORY_REGION(window_, window_bytes_ + 1);
        marked_lent_ = nullptr;
    }
    if (window_ != nullptr && offset >= window_start_ && offset - window_start_ + count <= window_fill_)
    {
        return true;
    }
    if (window_ == nullptr)
    {
        const size_t storage_bytes = window_bytes_ + kWindowAlign + 1;
        storage_.reset(new uint8_t[storage_bytes]);
        const uintptr_t at = reinterpret_cast<uintptr_t>(storage_.get());
        window_ = storage_.get() + (kWindowAlign - at % kWindowAlign) % kWindowAlign;
        window_fill_ = 0;
        // The bytes around the window are never anyone's.
        ASAN_POISON_MEMORY_REGION(storage_.get(), static_cast<size_t>(window_ - storage_.get()));
        ASAN_POISON_MEMORY_REGION(window_ + window_bytes_ + 1,
                                  storage_bytes - static_cast<size_t>(window_ - storage_.get()) -
                                      window_bytes_ - 1);
    }
    const uint64_t start = offset - offset % kWindowAlign;
    // What the window holds from start on stays (moved to its front) and the rest is read after it: the file
    // then goes on from where the last read left it, without a seek, and no byte is read twice. Entries cut
    // by the window's end are the rule in a pack of small ones.
    size_t kept = 0;
    if (start >= window_start_ && start < window_start_ + window_fill_)
    {
        kept = static_cast<size_t>(window_start_ + window_fill_ - start);
        std::memmove(window_, window_ + (start - window_start_), kept);
    }
    const uint64_t left = size_ - start;
    const size_t fill = left < window_bytes_ ? static_cast<size_t>(left) : window_bytes_;
    window_start_ = start;
    window_fill_ = kept;
    if (fill > kept && !ReadFromFile(start + kept, window_ + kept, fill - kept))
    {
        window_fill_ = 0;
        return false;
    }
    window_fill_ = fill;
    return true;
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
