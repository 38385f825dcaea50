// The pool that resource objects come from: every block is the caller's alone for its whole size, aligned,
// and a block given back serves the next one of its size class.

#include "engine/render/core/render_block_pool.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

struct Block
{
    unsigned char* bytes;
    size_t size;
    unsigned char mark;
};

void Fill(const Block& block)
{
    std::memset(block.bytes, block.mark, block.size);
}

bool Intact(const Block& block)
{
    for (size_t i = 0; i < block.size; ++i)
        if (block.bytes[i] != block.mark)
            return false;
    return true;
}

} // namespace

// Blocks of every pooled size and some beyond, more than a chunk holds: none overlaps another (each keeps its
// own mark while all the others are written), and each is aligned for any object.
TEST(SizeClassBlocks, BlocksAreDistinctAlignedAndWholeAcrossChunks)
{
    SizeClassBlocks pool;
    std::vector<Block> blocks;
    const size_t sizes[] = {1, 15, 16, 17, 100, 144, 511, 512, 513, 4000, 4096, 4097, 6000};
    for (int round = 0; round < 300; ++round)
        for (size_t size : sizes)
        {
            Block block{static_cast<unsigned char*>(pool.allocate(size)), size,
                        static_cast<unsigned char>(blocks.size() * 7 + 1)};
            ASSERT_NE(block.bytes, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block.bytes) % alignof(std::max_align_t), 0u) << size;
            Fill(block);
            blocks.push_back(block);
        }
    for (const Block& block : blocks)
        EXPECT_TRUE(Intact(block)) << block.size;
    for (const Block& block : blocks)
        pool.release(block.bytes, block.size);
}

// A block given back is the next one handed out of its size class (sizes that round to the same 16 bytes
// share it), and not one of another class; releasing null does nothing.
TEST(SizeClassBlocks, ReleasedBlockServesTheNextOfItsSize)
{
    SizeClassBlocks pool;
    void* first = pool.allocate(136);
    void* second = pool.allocate(136);
    EXPECT_NE(first, second);
    pool.release(first, 136);
    void* other = pool.allocate(40);
    EXPECT_NE(other, first);
    EXPECT_EQ(pool.allocate(129), first);
    pool.release(nullptr, 136);
    pool.release(second, 136);
    pool.release(other, 40);
    pool.release(first, 129);
    EXPECT_EQ(pool.allocate(144), first);
    pool.release(first, 144);
}
