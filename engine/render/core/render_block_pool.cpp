#include "engine/render/core/render_block_pool.h"

#include <cstring>
#include <new>

// Under AddressSanitizer a block given back is poisoned behind its free-list link, so that the sanitizer
// still sees an object used after its deletion; a pool that never goes (a block never given back) and a
// block given back to a pool that has gone show as a leak and as a use of freed memory.
#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_BLOCK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_BLOCK_POOL_ASAN 1
#endif
#endif

#if defined(VELMOTH_BLOCK_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define POISON_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define UNPOISON_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define POISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#define UNPOISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace
{

// One chunk holds a hundred and more of the common resource sizes. Its first GRAIN bytes link it to the
// chunk before, so that blocks after them stay aligned.
const size_t kChunkBytes = 32 * 1024;

// In front of every object. Sixteen bytes, so that the object keeps the alignment of the block.
struct alignas(16) BlockHeader
{
    RenderBlockPool* pool; // null for a block of the general allocator
    size_t blockBytes;     // header included
};
static_assert(sizeof(BlockHeader) == SizeClassBlocks::GRAIN, "the header is one grain of the blocks");

BlockHeader* HeaderOf(const void* object)
{
    return reinterpret_cast<BlockHeader*>(
               const_cast<unsigned char*>(static_cast<const unsigned char*>(object))) -
           1;
}

void* Start(BlockHeader* header, RenderBlockPool* pool, size_t blockBytes)
{
    header->pool = pool;
    header->blockBytes = blockBytes;
    return header + 1;
}

} // namespace

SizeClassBlocks::~SizeClassBlocks()
{
    while (chunks_ != nullptr)
    {
        char* before = nullptr;
        std::memcpy(&before, chunks_, sizeof before);
        ::operator delete(chunks_);
        chunks_ = before;
    }
}

void* SizeClassBlocks::allocateLarge(size_t bytes)
{
    return ::operator new(bytes);
}

void SizeClassBlocks::releaseLarge(void* block)
{
    ::operator delete(block);
}

void* SizeClassBlocks::carve(SizeClass& sizeClass, size_t blockBytes)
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

void AbandonRenderBlockPool::operator()(RenderBlockPool* pool) const
{
    pool->abandon();
}

OwnedRenderBlockPool RenderBlockPool::create()
{
    return OwnedRenderBlockPool(new RenderBlockPool());
}

void RenderBlockPool::abandon()
{
    abandoned_ = true;
    if (blocksOut_ == 0)
        delete this;
}

void* RenderBlockPool::allocate(size_t bytes)
{
    const size_t blockBytes = sizeof(BlockHeader) + bytes;
    void* block = blocks_.allocate(blockBytes);
    UNPOISON_BLOCK(block, blockBytes);
    ++blocksOut_;
    return Start(static_cast<BlockHeader*>(block), this, blockBytes);
}

void* RenderBlockPool::allocateUnpooled(size_t bytes)
{
    const size_t blockBytes = sizeof(BlockHeader) + bytes;
    return Start(static_cast<BlockHeader*>(::operator new(blockBytes)), nullptr, blockBytes);
}

void RenderBlockPool::release(void* object)
{
    if (object == nullptr)
        return;
    BlockHeader* header = HeaderOf(object);
    if (header->pool == nullptr)
        ::operator delete(header);
    else
        header->pool->giveBack(header, header->blockBytes);
}

RenderBlockPool* RenderBlockPool::of(const void* object)
{
    return HeaderOf(object)->pool;
}

void RenderBlockPool::giveBack(void* header, size_t blockBytes)
{
    blocks_.release(header, blockBytes);
    // Everything behind the free-list link, the whole object included; a block of the general allocator
    // is the sanitizer's own.
    if (blockBytes <= SizeClassBlocks::LARGEST_POOLED)
        POISON_BLOCK(static_cast<unsigned char*>(header) + SizeClassBlocks::GRAIN / 2,
                     blockBytes - SizeClassBlocks::GRAIN / 2);
    --blocksOut_;
    if (abandoned_ && blocksOut_ == 0)
        delete this;
}
