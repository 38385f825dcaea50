/*
 * Hands out raw blocks of one size, the last released first, and otherwise cuts the next one from
 * chunks of 256 that are added as needed.
 */
#include "engine/world/entity_pool.h"

// Rounds the size up to a multiple of the alignment: 50 bytes at 16 become 64.
EntityPool::EntityPool(size_t block_size, size_t alignment)
    : block_size_((block_size + alignment - 1) / alignment * alignment)
{
}

EntityPool::~EntityPool() = default;

void* EntityPool::Allocate()
{
    ++live_;
    if (!free_.empty())
    {
        void* block = free_.back();
        free_.pop_back();
        return block;
    }
    const size_t chunk = next_ / BLOCKS_PER_CHUNK;
    if (chunk == chunks_.size())
    {
        // new[] of unsigned char is aligned for any standard type, and block sizes keep that alignment.
        chunks_.emplace_back(new unsigned char[BLOCKS_PER_CHUNK * block_size_]);
    }
    // Block 300 is block 44 of chunk 1.
    void* block = chunks_[chunk].get() + (next_ % BLOCKS_PER_CHUNK) * block_size_;
    ++next_;
    return block;
}

void EntityPool::Release(void* block)
{
    if (block == nullptr)
    {
        return;
    }
    --live_;
    if (live_ == 0)
    {
        // Both are reset together; a block left in free_ would be handed out twice.
        free_.clear();
        next_ = 0;
        return;
    }
    free_.push_back(block);
}
