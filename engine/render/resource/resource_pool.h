#pragma once

// The memory of the resources of one resource manager. Every block starts with a header that names the pool
// it came from (none for a block of the general allocator) and its size, so deleting a resource gives its
// block back to the right pool without being told which. A resource can outlive its manager (an object of
// static storage, or one a caller took out of the core, may hold one until the program ends), so the pool
// counts the blocks it has handed out and goes when its owner has let go of it and the last block is back:
// a resource freed after its render core was released still finds its pool.

#include "engine/render/resource/resource_block_pool.h"

#include <cstddef>
#include <memory>

class ResourcePool;

// The owner's hold on a pool: letting go of it (reset, destruction) abandons the pool, which is deleted at
// once when no block is out, else when the last one comes back.
struct AbandonResourcePool
{
    void operator()(ResourcePool* pool) const;
};
using OwnedResourcePool = std::unique_ptr<ResourcePool, AbandonResourcePool>;

class ResourcePool
{
  public:
    static OwnedResourcePool create();

    ResourcePool(const ResourcePool&) = delete;
    ResourcePool& operator=(const ResourcePool&) = delete;

    // A block of at least bytes for one object, aligned for any object; never null (like operator new).
    void* allocate(size_t bytes);
    // The same from the general allocator, for a resource made where no pool is known.
    static void* allocateUnpooled(size_t bytes);
    // Gives back a block that allocate of any pool or allocateUnpooled gave; null does nothing.
    static void release(void* object);
    // The pool object's block came from; null for the general allocator.
    static ResourcePool* of(const void* object);

    // Blocks handed out and not yet given back.
    size_t blocksOut() const { return blocksOut_; }

  private:
    friend struct AbandonResourcePool;

    ResourcePool() = default;
    ~ResourcePool() = default;

    void giveBack(void* header, size_t blockBytes);
    void abandon();

    ResourceBlockPool blocks_;
    size_t blocksOut_ = 0;
    bool abandoned_ = false;
};
