#include "engine/host/packs/pack_source.h"

#include "engine/host/packs/memory_poisoning.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

namespace
{

// Pieces from this size on are lent from the mapping; smaller ones cost less to copy than the page copy
// their terminator would cause.
const size_t kLendFrom = 64 * 1024;
// Small reads have the pages of this much of the file entered at once: one call for many entries, and
// little enough that an entry the reader never asks for (a film streamed from the pack later) is not
// read from the disk for nothing.
const uint64_t kPrepareStretch = 2 * 1024 * 1024;
// How many bytes on either side of a lent piece are marked unreadable under AddressSanitizer.
const size_t kGuardBytes = 64 * 1024;

} // namespace

FilePackSource::FilePackSource(FILE* file)
    : file_(file), size_(0), position_(UINT64_MAX), prepared_start_(0), prepared_end_(0), guarded_(nullptr),
      guarded_size_(0)
{
    if (file_ == nullptr)
    {
        return;
    }
    // Reads that the mapping cannot serve go straight into the caller's memory: the C library's buffer would
    // copy every byte once more.
    std::setvbuf(file_, nullptr, _IONBF, 0);
    if (std::fseek(file_, 0, SEEK_END) == 0)
    {
        const long length = std::ftell(file_);
        size_ = length > 0 ? static_cast<uint64_t>(length) : 0;
    }
    mapping_.reset(new platform::FileMapping(file_, size_));
    if (mapping_->Bytes() == nullptr)
    {
        mapping_.reset();
    }
}

FilePackSource::~FilePackSource()
{
    Unguard();
    mapping_.reset();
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

void FilePackSource::Prepare(uint64_t offset, size_t count)
{
    if (count >= kPrepareStretch)
    {
        mapping_->Prepare(offset, count);
        return;
    }
    if (offset >= prepared_start_ && offset + count <= prepared_end_)
    {
        return;
    }
    prepared_start_ = offset;
    prepared_end_ = offset + kPrepareStretch;
    mapping_->Prepare(prepared_start_, kPrepareStretch);
}

void FilePackSource::Unguard()
{
    if (guarded_ != nullptr)
    {
        ASAN_UNPOISON_MEMORY_REGION(guarded_, guarded_size_);
        guarded_ = nullptr;
    }
}

bool FilePackSource::ReadAt(uint64_t offset, void* dest, size_t count)
{
    Unguard();
    if (offset > size_ || count > size_ - offset)
    {
        return false;
    }
    if (count == 0)
    {
        return true;
    }
    if (mapping_ == nullptr)
    {
        return ReadFromFile(offset, dest, count);
    }
    Prepare(offset, count);
    std::memcpy(dest, mapping_->Bytes() + offset, count);
    return true;
}

char* FilePackSource::LendAt(uint64_t offset, size_t count)
{
    Unguard();
    // The byte after the piece must lie in the mapping's writable bytes: a piece that ends at the file's end,
    // and the file at a page's end, is read into the caller's block instead.
    if (mapping_ == nullptr || count < kLendFrom || offset > size_ || count > size_ - offset ||
        offset + count >= mapping_->WritableSize())
    {
        return nullptr;
    }
    Prepare(offset, count + 1);
    uint8_t* bytes = mapping_->Bytes();
    uint8_t* lent = bytes + offset;
    // The bytes just around the piece are not its reader's. The guard begins at the piece's start less a
    // whole guard, or at the mapping's start, and covers the piece too, which is then given back alone.
    const uint64_t first = offset > kGuardBytes ? offset - kGuardBytes : 0;
    const uint64_t end = std::min<uint64_t>(mapping_->WritableSize(), offset + count + 1 + kGuardBytes);
    guarded_ = bytes + first;
    guarded_size_ = static_cast<size_t>(end - first);
    ASAN_POISON_MEMORY_REGION(guarded_, guarded_size_);
    ASAN_UNPOISON_MEMORY_REGION(lent, count + 1);
    return reinterpret_cast<char*>(lent);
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
