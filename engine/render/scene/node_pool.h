#pragma once

// The memory of the scene nodes of one scene manager: blocks of a few sizes (one per node class, in steps of
// 16 bytes) cut one after the other from large chunks, each size with its own list of freed blocks, reused
// the most recently freed first. A block keeps its address until its node is deleted, and chunks stay until
// the pool goes, so that presenting and unpresenting a build of thousands of entities asks the C library for
// a chunk now and then instead of for every node, and finds its nodes side by side in memory. Each block
// starts with a header that names its pool, which is how deleting a node finds where to give it back.

#include <cstddef>
#include <memory>
#include <vector>

class NodePool
{
  public:
    NodePool();
    ~NodePool();

    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Room for an object of size bytes, aligned for any node.
    void* allocate(size_t size);
    // Gives back the room of an object of size bytes that allocate of any pool gave.
    static void release(void* object, size_t size);

  private:
    struct FreeBlock
    {
        FreeBlock* next;
    };

    static constexpr size_t GRAIN = 16;
    // Larger objects (no node class comes near) go to the C library, header and all.
    static constexpr size_t LARGEST_POOLED = 4096;
    static constexpr size_t SIZE_CLASSES = LARGEST_POOLED / GRAIN + 1;
    static constexpr size_t CHUNK_BYTES = 64 * 1024;

    static size_t blockBytes(size_t size);
    void* cut(size_t bytes);
    void giveBack(void* block, size_t bytes);

    FreeBlock* free_[SIZE_CLASSES] = {};
    std::vector<std::unique_ptr<unsigned char[]>> chunks_;
    unsigned char* uncut_ = nullptr; // the rest of the newest chunk
    size_t uncutBytes_ = 0;
};
