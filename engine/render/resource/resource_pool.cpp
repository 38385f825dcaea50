#include "engine/render/resource/resource_pool.h"

#include <new>

// Under AddressSanitizer every block is one of the general allocator, so that the sanitizer still sees a
// resource used after its deletion and a leaked one; the pool still counts its blocks and lives as long as
// they do, so the sanitizer also sees a block given back to a pool that has gone.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_RESOURCES_UNPOOLED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_RESOURCES_UNPOOLED 1
#endif

namespace
{

// In front of every object. Sixteen bytes, so that the object keeps the alignment of the block.
struct alignas(16) BlockHeader
{
    ResourcePool* pool; // null for a block of the general allocator
    size_t blockBytes;  // header included
};
static_assert(sizeof(BlockHeader) == ResourceBlockPool::GRAIN, "the header is one grain of the block pool");

BlockHeader* HeaderOf(const void* object)
{
    return reinterpret_cast<BlockHeader*>(
               const_cast<unsigned char*>(static_cast<const unsigned char*>(object))) -
           1;
}

void* Start(BlockHeader* header, ResourcePool* pool, size_t blockBytes)
{
    header->pool = pool;
    header->blockBytes = blockBytes;
    return header + 1;
}

} // namespace

void AbandonResourcePool::operator()(ResourcePool* pool) const
{
    pool->abandon();
}

OwnedResourcePool ResourcePool::create()
{
    return OwnedResourcePool(new ResourcePool());
}

void ResourcePool::abandon()
{
    abandoned_ = true;
    if (blocksOut_ == 0)
        delete this;
}

void* ResourcePool::allocate(size_t bytes)
{
    const size_t blockBytes = sizeof(BlockHeader) + bytes;
#if defined(VELMOTH_RESOURCES_UNPOOLED)
    void* block = ::operator new(blockBytes);
#else
    void* block = blocks_.allocate(blockBytes);
#endif
    ++blocksOut_;
    return Start(static_cast<BlockHeader*>(block), this, blockBytes);
}

void* ResourcePool::allocateUnpooled(size_t bytes)
{
    const size_t blockBytes = sizeof(BlockHeader) + bytes;
    return Start(static_cast<BlockHeader*>(::operator new(blockBytes)), nullptr, blockBytes);
}

void ResourcePool::release(void* object)
{
    if (object == nullptr)
        return;
    BlockHeader* header = HeaderOf(object);
    if (header->pool == nullptr)
        ::operator delete(header);
    else
        header->pool->giveBack(header, header->blockBytes);
}

ResourcePool* ResourcePool::of(const void* object)
{
    return HeaderOf(object)->pool;
}

void ResourcePool::giveBack(void* header, size_t blockBytes)
{
#if defined(VELMOTH_RESOURCES_UNPOOLED)
    (void)blockBytes;
    ::operator delete(header);
#else
    blocks_.release(header, blockBytes);
#endif
    --blocksOut_;
    if (abandoned_ && blocksOut_ == 0)
        delete this;
}
