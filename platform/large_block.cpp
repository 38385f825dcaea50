#include "platform/large_block.h"

#include <cstdlib>
#include <sys/mman.h>

namespace platform
{
namespace
{

// The large page size of x86-64 and most other 64-bit systems; on a system without large pages the advice
// below is ignored and the block is ordinary memory.
const size_t kLargePage = 2 * 1024 * 1024;

} // namespace

char* AllocateLargeBlock(size_t size)
{
    if (size < kLargePage)
        return static_cast<char*>(std::malloc(size != 0 ? size : 1));
    // From the C library rather than mapped afresh: a freed block goes back to its heap, and the next block of
    // that size finds its pages already present instead of faulting every one in (and cleared) again.
    void* block = nullptr;
    if (posix_memalign(&block, kLargePage, size) != 0)
        return nullptr;
    // Only the whole large pages inside the block: advice is given per page.
    const size_t whole = size & ~(kLargePage - 1);
    madvise(block, whole, MADV_HUGEPAGE);
    return static_cast<char*>(block);
}

void FreeLargeBlock(char* block)
{
    std::free(block);
}

} // namespace platform
