#pragma once

// Memory for the objects that the render core makes by the thousand and deletes again: the resources of a
// pack of many thousand small entries, the nodes of a build's thousands of entities. The general allocator
// spends more on each of those small blocks than the rest of a small resource costs.
//
// SizeClassBlocks keeps one list of free blocks per size (in steps of 16 bytes up to 4096) and carves new
// blocks from chunks of its own, so a block is taken or given back in a few instructions and blocks made
// together lie together; larger blocks go to the general allocator. Chunks are kept for its life: a freed
// block serves the next object of its size.
//
// RenderBlockPool puts a header in front of every block that names the pool it came from (none for a block of
// the general allocator) and its size, so deleting an object gives its block back to the right pool without
// being told which. An object can outlive the manager that made it (one of static storage, or one a caller
// took out of the core, may hold a resource until the program ends), so the pool counts the blocks it has
// handed out and goes when its owner has let go of it and the last block is back.

#include <cstddef>
#include <memory>

// Under AddressSanitizer a block given back is poisoned behind its free-list link, so that the sanitizer
// still sees an object used after its deletion; a pool that never goes (a block never given back) and a
// block given back to a pool that has gone show as a leak and as a use of freed memory.
#if defined(__SANITIZE_ADDRESS__)
#define VELMOTH_RENDER_BLOCK_POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMOTH_RENDER_BLOCK_POOL_ASAN 1
#endif
#endif

class SizeClassBlocks
{
  public:
    static constexpr size_t GRAIN = 16;
    static constexpr size_t LARGEST_POOLED = 4096;

    SizeClassBlocks() = default;
    ~SizeClassBlocks();

    SizeClassBlocks(const SizeClassBlocks&) = delete;
    SizeClassBlocks& operator=(const SizeClassBlocks&) = delete;

    // A block of at least bytes, aligned for any object; never null (like operator new).
    void* allocate(size_t bytes)
    {
        if (bytes == 0 || bytes > LARGEST_POOLED)
            return allocateLarge(bytes);
        SizeClass& sizeClass = classes_[(bytes - 1) / GRAIN];
        if (FreeBlock* block = sizeClass.free)
        {
            sizeClass.free = block->next;
            // The next block of the class is fetched now, every line of it: its link is read, and its object
            // written, only on the next allocation, which would otherwise wait on each line in turn (a block
            // of a common resource size spans three).
            const char* next = reinterpret_cast<const char*>(sizeClass.free);
            if (next != nullptr)
            {
                for (size_t line = 0; line < bytes; line += 64)
                    __builtin_prefetch(next + line, 1);
            }
            return block;
        }
        return carve(sizeClass, ((bytes - 1) / GRAIN + 1) * GRAIN);
    }
    // bytes must be what the block was allocated with.
    void release(void* block, size_t bytes)
    {
        if (block == nullptr)
            return;
        if (bytes == 0 || bytes > LARGEST_POOLED)
            return releaseLarge(block);
        SizeClass& sizeClass = classes_[(bytes - 1) / GRAIN];
        FreeBlock* freed = static_cast<FreeBlock*>(block);
        freed->next = sizeClass.free;
        sizeClass.free = freed;
    }

  private:
    static constexpr size_t CLASSES = LARGEST_POOLED / GRAIN;
    // One chunk holds a hundred and more of the common resource sizes.
    static constexpr size_t CHUNK_BYTES = 32 * 1024;

    struct FreeBlock
    {
        FreeBlock* next;
    };
    struct SizeClass
    {
        FreeBlock* free = nullptr;
        char* next = nullptr; // the rest of the class's newest chunk
        char* end = nullptr;
    };

    // Inline, as allocate is, so that a caller of a known size has the tests and the fetch worked out.
    void* carve(SizeClass& sizeClass, size_t blockBytes)
    {
        if (sizeClass.next == nullptr || static_cast<size_t>(sizeClass.end - sizeClass.next) < blockBytes)
            newChunk(sizeClass);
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
    // A chunk of the class's own; its first GRAIN bytes link it to the chunk before, so that blocks after
    // them stay aligned.
    void newChunk(SizeClass& sizeClass);
    static void* allocateLarge(size_t bytes);
    static void releaseLarge(void* block);

    SizeClass classes_[CLASSES] = {};
    char* chunks_ = nullptr; // the newest chunk; each begins with the address of the one before
};

class RenderBlockPool;

// The owner's hold on a pool: letting go of it (reset, destruction) abandons the pool, which is deleted at
// once when no block is out, else when the last one comes back.
struct AbandonRenderBlockPool
{
    void operator()(RenderBlockPool* pool) const;
};
using OwnedRenderBlockPool = std::unique_ptr<RenderBlockPool, AbandonRenderBlockPool>;

class RenderBlockPool
{
  public:
    static OwnedRenderBlockPool create();

    RenderBlockPool(const RenderBlockPool&) = delete;
    RenderBlockPool& operator=(const RenderBlockPool&) = delete;

    // A block of at least bytes for one object, aligned for any object; never null (like operator new).
    // Inline: a pack's reader makes its thousands of resources through it.
    void* allocate(size_t bytes)
    {
        const size_t blockBytes = sizeof(Header) + bytes;
        Header* header = static_cast<Header*>(blocks_.allocate(blockBytes));
        unpoison(header, blockBytes);
        ++blocksOut_;
        header->pool = this;
        header->blockBytes = blockBytes;
        return header + 1;
    }
    // The same from the general allocator, for an object made where no pool is known.
    static void* allocateUnpooled(size_t bytes);
    // Gives back a block that allocate of any pool or allocateUnpooled gave; null does nothing.
    static void release(void* object);
    // The pool object's block came from; null for the general allocator.
    static RenderBlockPool* of(const void* object);

    // Blocks handed out and not yet given back.
    size_t blocksOut() const { return blocksOut_; }

  private:
    friend struct AbandonRenderBlockPool;

    // In front of every object. Sixteen bytes, so that the object keeps the alignment of the block.
    struct alignas(16) Header
    {
        RenderBlockPool* pool; // null for a block of the general allocator
        size_t blockBytes;     // header included
    };
    static_assert(sizeof(Header) == SizeClassBlocks::GRAIN, "the header is one grain of the blocks");

    // Makes a block handed out again usable under AddressSanitizer, which sees given-back blocks poisoned;
    // nothing elsewhere.
#if defined(VELMOTH_RENDER_BLOCK_POOL_ASAN)
    static void unpoison(void* block, size_t bytes);
#else
    static void unpoison(void*, size_t) {}
#endif
    static Header* headerOf(const void* object);

    RenderBlockPool() = default;
    ~RenderBlockPool() = default;

    void giveBack(void* header, size_t blockBytes);
    void abandon();

    SizeClassBlocks blocks_;
    size_t blocksOut_ = 0;
    bool abandoned_ = false;
};
