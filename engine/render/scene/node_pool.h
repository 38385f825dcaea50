#pragma once

// The memory of the scene nodes of one scene manager: a pool of the core's blocks (render_block_pool.h), one
// free list per size in steps of 16 bytes, reused the most recently freed first, cut from chunks that stay
// while the pool does. So presenting and unpresenting a build of thousands of entities asks the C library for
// a chunk now and then instead of for every node, and finds its nodes side by side in memory. Each block's
// header names its pool, which is how deleting a node finds where to give it back, also after the manager
// has gone: the pool goes with the last of its blocks.

#include "engine/render/core/render_block_pool.h"

#include <cstddef>

class NodePool
{
  public:
    NodePool() : blocks_(RenderBlockPool::create()) {}

    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    // Room for an object of size bytes, aligned for any node.
    void* allocate(size_t size) { return blocks_->allocate(size); }
    // Gives back the room of an object of size bytes that allocate of any pool gave.
    static void release(void* object, size_t) { RenderBlockPool::release(object); }

  private:
    OwnedRenderBlockPool blocks_;
};
