#include "engine/render/scene/node_pool.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_NODE_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_NODE_POOL_ASAN 1
#endif
#endif

#if defined(VELMOTH_NODE_POOL_ASAN)
#include <sanitizer/asan_interface.h>
// A freed block is poisoned, so that a node used after its deletion is still reported in the test builds.
#define POISON_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define UNPOISON_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define POISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#define UNPOISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#endif

namespace
{

// In front of every object: the pool its block goes back to, null for a block of the C library. Sixteen
// bytes, so that the object keeps the alignment of the block.
struct alignas(16) BlockHeader
{
    NodePool* pool;
};

} // namespace

NodePool::NodePool() = default;

NodePool::~NodePool() = default;

size_t NodePool::blockBytes(size_t size)
{
    return (sizeof(BlockHeader) + size + GRAIN - 1) / GRAIN * GRAIN;
}

void* NodePool::allocate(size_t size)
{
    const size_t bytes = blockBytes(size);
    void* block = nullptr;
    if (bytes > LARGEST_POOLED)
    {
        block = ::operator new(bytes);
        static_cast<BlockHeader*>(block)->pool = nullptr;
        return static_cast<unsigned char*>(block) + sizeof(BlockHeader);
    }
    FreeBlock*& freed = free_[bytes / GRAIN];
    if (freed != nullptr)
    {
        block = freed;
        UNPOISON_BLOCK(block, bytes);
        freed = freed->next;
    }
    else
    {
        block = cut(bytes);
    }
    static_cast<BlockHeader*>(block)->pool = this;
    return static_cast<unsigned char*>(block) + sizeof(BlockHeader);
}

void* NodePool::cut(size_t bytes)
{
    if (uncutBytes_ < bytes)
    {
        // The rest of the old chunk is too small for this block; it stays unused, as does nothing else.
        chunks_.emplace_back(new unsigned char[CHUNK_BYTES]);
        uncut_ = chunks_.back().get();
        uncutBytes_ = CHUNK_BYTES;
    }
    void* block = uncut_;
    uncut_ += bytes;
    uncutBytes_ -= bytes;
    return block;
}

void NodePool::release(void* object, size_t size)
{
    if (object == nullptr)
        return;
    void* block = static_cast<unsigned char*>(object) - sizeof(BlockHeader);
    NodePool* pool = static_cast<BlockHeader*>(block)->pool;
    if (pool == nullptr)
    {
        ::operator delete(block);
        return;
    }
    pool->giveBack(block, blockBytes(size));
}

void NodePool::giveBack(void* block, size_t bytes)
{
    FreeBlock*& freed = free_[bytes / GRAIN];
    FreeBlock* entry = static_cast<FreeBlock*>(block);
    entry->next = freed;
    freed = entry;
    POISON_BLOCK(block, bytes);
}
