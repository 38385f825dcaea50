#include "engine/render/resource/resource_block_pool.h"

#include <cstring>
#include <new>

namespace
{

// One chunk holds a hundred and more of the common resource sizes. Its first GRAIN bytes link it to the
// chunk before, so that blocks after them stay aligned.
const size_t kChunkBytes = 32 * 1024;

} // namespace

ResourceBlockPool::~ResourceBlockPool()
{
    while (chunks_ != nullptr)
    {
        char* before = nullptr;
        std::memcpy(&before, chunks_, sizeof before);
        ::operator delete(chunks_);
        chunks_ = before;
    }
}

void* ResourceBlockPool::allocateLarge(size_t bytes)
{
    return ::operator new(bytes);
}

void ResourceBlockPool::releaseLarge(void* block)
{
    ::operator delete(block);
}

void* ResourceBlockPool::carve(SizeClass& sizeClass, size_t blockBytes)
{
    if (sizeClass.next == nullptr || static_cast<size_t>(sizeClass.end - sizeClass.next) < blockBytes)
    {
        char* chunk = static_cast<char*>(::operator new(kChunkBytes));
        std::memcpy(chunk, &chunks_, sizeof chunks_);
        chunks_ = chunk;
        sizeClass.next = chunk + GRAIN;
        sizeClass.end = chunk + kChunkBytes;
    }
    void* block = sizeClass.next;
    sizeClass.next += blockBytes;
    // As for a freed block: the block the next allocation of the class carves is fetched now. A new pool
    // carves all its blocks, and the chunk's memory was last touched long ago, if ever.
    if (static_cast<size_t>(sizeClass.end - sizeClass.next) >= blockBytes)
    {
        for (size_t line = 0; line < blockBytes; line += 64)
            __builtin_prefetch(sizeClass.next + line, 1);
    }
    return block;
}
