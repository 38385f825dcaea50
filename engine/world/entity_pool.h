#pragma once

// The blocks that the World's entities (other than the root) live in: chunks of equal blocks, taken in
// order while the tree is built, so that entities made one after another (a build's pre-order) lie one after
// another in memory and a walk over the tree reads memory in order. A freed block is taken again first;
// once every block is free (a whole tree destroyed for a new build) the pool starts over from its first
// block. The chunks live as long as the pool.

#include <cstddef>
#include <memory>
#include <vector>

class EntityPool
{
  public:
    // block_size and alignment of the objects the pool holds.
    EntityPool(size_t block_size, size_t alignment);
    ~EntityPool();

    EntityPool(const EntityPool&) = delete;
    EntityPool& operator=(const EntityPool&) = delete;

    void* Allocate();
    // A block that Allocate gave and that holds no object any more.
    void Release(void* block);
    size_t GetLiveCount() const { return live_; }

  private:
    static const size_t BLOCKS_PER_CHUNK = 256;

    size_t block_size_;
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    size_t next_ = 0; // blocks below it (across the chunks, in order) have been handed out
    std::vector<void*> free_;
    size_t live_ = 0;
};
