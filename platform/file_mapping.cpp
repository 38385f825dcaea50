#include "platform/file_mapping.h"

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{

// Known to the kernel since Linux 5.14; an older one refuses the advice and the pages come by faults.
#if !defined(MADV_POPULATE_READ)
const int MADV_POPULATE_READ = 22;
#endif

uint64_t PageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<uint64_t>(page) : 4096;
}

} // namespace

FileMapping::FileMapping(FILE* file, uint64_t size) : fd_(-1), bytes_(nullptr), size_(0), writable_(0)
{
    if (file == nullptr || size == 0 || size > static_cast<uint64_t>(SIZE_MAX))
        return;
    // Writable but private: a reader may end a piece with a terminator in place, and only that page is
    // copied.
    void* bytes =
        mmap(nullptr, static_cast<size_t>(size), PROT_READ | PROT_WRITE, MAP_PRIVATE, fileno(file), 0);
    if (bytes == MAP_FAILED)
        return;
    const uint64_t page = PageSize();
    fd_ = fileno(file);
    bytes_ = static_cast<uint8_t*>(bytes);
    size_ = size;
    writable_ = (size + page - 1) / page * page;
}

FileMapping::~FileMapping()
{
    if (bytes_ != nullptr)
        munmap(bytes_, static_cast<size_t>(size_));
}

uint64_t FileMapping::FileSizeNow() const
{
    struct stat status;
    if (bytes_ == nullptr || fstat(fd_, &status) != 0 || status.st_size < 0)
        return 0;
    return static_cast<uint64_t>(status.st_size);
}

void FileMapping::Prepare(uint64_t offset, uint64_t count) const
{
    if (bytes_ == nullptr || offset >= size_ || count == 0)
        return;
    const uint64_t page = PageSize();
    const uint64_t start = offset / page * page;
    const uint64_t end = count > size_ - offset ? size_ : offset + count;
    // Read-only entries: the pages stay the file cache's own until something is written to one.
    madvise(bytes_ + start, static_cast<size_t>(end - start), MADV_POPULATE_READ);
}

} // namespace platform
