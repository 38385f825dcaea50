#pragma once

// Memory for resource objects. A pack of many thousand small entries makes as many resources one after the
// other, and unloading it deletes them again; the general allocator spends more on each of those small
// blocks than the rest of a small entry costs. The pool keeps one list of free blocks per size (in steps of
// 16 bytes up to 512) and carves new blocks from chunks of its own, so a block is taken or given back in a
// few instructions and blocks made together lie together. Larger blocks go to the general allocator.
// Chunks are kept for the pool's life: a freed block serves the next resource of its size.

#include <cstddef>

class ResourceBlockPool
{
  public:
    static constexpr size_t GRAIN = 16;
    static constexpr size_t LARGEST_POOLED = 512;

    ResourceBlockPool() = default;
    ~ResourceBlockPool();

    ResourceBlockPool(const ResourceBlockPool&) = delete;
    ResourceBlockPool& operator=(const ResourceBlockPool&) = delete;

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

    void* carve(SizeClass& sizeClass, size_t blockBytes);
    static void* allocateLarge(size_t bytes);
    static void releaseLarge(void* block);

    SizeClass classes_[CLASSES] = {};
    char* chunks_ = nullptr; // the newest chunk; each begins with the address of the one before
};
