/*
 * Manages the chunks and headers behind the render core's objects. An object's address leads to
 * the header just before it, and the pool named there decides whether release frees the block
 * directly or passes it to giveBack. A pool is deleted in one of two places: in abandon when no
 * block is out, otherwise in the giveBack that returns the last one.
 */
#include "engine/render/core/render_block_pool.h"

#include <cstring>
#include <new>

#if defined(VELMOTH_RENDER_BLOCK_POOL_ASAN)
#include <sanitizer/asan_interface.h>
#define POISON_BLOCK(block, bytes) ASAN_POISON_MEMORY_REGION(block, bytes)
#define UNPOISON_BLOCK(block, bytes) ASAN_UNPOISON_MEMORY_REGION(block, bytes)
#else
#define POISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#define UNPOISON_BLOCK(block, bytes) ((void)(block), (void)(bytes))
#endif

SizeClassBlocks::~SizeClassBlocks()
{
    while (chunks_ != nullptr)
    {
        char* before = nullptr;
        // The link lies inside the chunk, so it has to be read before the chunk is freed.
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

void SizeClassBlocks::newChunk(SizeClass& sizeClass)
{
    char* chunk = static_cast<char*>(::operator new(CHUNK_BYTES));
    std::memcpy(chunk, &chunks_, sizeof chunks_);
    chunks_ = chunk;
    // Blocks start 16 bytes in, behind the link: a class of 48-byte blocks gets (32768 - 16) / 48
    // = 682 of them. What was left of the class's previous chunk was too small for a block and is
    // given up.
    sizeClass.next = chunk + GRAIN;
    sizeClass.end = chunk + CHUNK_BYTES;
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

#if defined(VELMOTH_RENDER_BLOCK_POOL_ASAN)
void RenderBlockPool::unpoison(void* block, size_t bytes)
{
    UNPOISON_BLOCK(block, bytes);
}
#endif

RenderBlockPool::Header* RenderBlockPool::headerOf(const void* object)
{
    return reinterpret_cast<Header*>(const_cast<unsigned char*>(static_cast<const unsigned char*>(object))) -
           1;
}

void* RenderBlockPool::allocateUnpooled(size_t bytes)
{
    const size_t blockBytes = sizeof(Header) + bytes;
    Header* header = static_cast<Header*>(::operator new(blockBytes));
    header->pool = nullptr;
    header->blockBytes = blockBytes;
    return header + 1;
}

void RenderBlockPool::release(void* object)
{
    if (object == nullptr)
        return;
    Header* header = headerOf(object);
    if (header->pool == nullptr)
        ::operator delete(header);
    else
        header->pool->giveBack(header, header->blockBytes);
}

RenderBlockPool* RenderBlockPool::of(const void* object)
{
    return headerOf(object)->pool;
}

void RenderBlockPool::giveBack(void* header, size_t blockBytes)
{
    // Writes the free-list link over the header's pool pointer, which release has already read.
    // Poisoning comes afterwards and starts 8 bytes in, so the link stays readable.
    blocks_.release(header, blockBytes);
    // Everything behind the free-list link, the whole object included; a block of the general allocator
    // is the sanitizer's own.
    if (blockBytes <= SizeClassBlocks::LARGEST_POOLED)
        POISON_BLOCK(static_cast<unsigned char*>(header) + SizeClassBlocks::GRAIN / 2,
                     blockBytes - SizeClassBlocks::GRAIN / 2);
    --blocksOut_;
    // Has to stay the last step, as no member may be touched once the pool is deleted.
    if (abandoned_ && blocksOut_ == 0)
        delete this;
}
