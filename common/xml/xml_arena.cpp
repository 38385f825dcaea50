#include "common/xml/xml_node_data.h"

#include <cstdlib>
#include <cstring>

struct ArenaBlock
{
    ArenaBlock* next;
    size_t size; // usable bytes after the header
};

namespace
{

// Records and arrays hold nothing wider than a pointer.
const size_t kAlign = alignof(void*);
const size_t kSmallestBlock = 1024;
// Blocks stay small enough for the C library to recycle them from its heap: blocks of many megabytes would be
// mapped and unmapped again for every document, paying a page fault for each page touched.
const size_t kLargestBlock = 256 * 1024;

const size_t kHeader = (sizeof(ArenaBlock) + kAlign - 1) & ~(kAlign - 1);

// Largest-size blocks of released arenas, kept for the next document of this thread: the C library would hand
// a large freed heap top back to the system, and the next document would fault every page in again.
const int kCachedBlocks = 32;
struct BlockCache
{
    ArenaBlock* blocks[kCachedBlocks];
    int count;
    ~BlockCache()
    {
        for (int i = 0; i < count; ++i)
            std::free(blocks[i]);
    }
};
thread_local BlockCache tCache = {{}, 0};

size_t AlignUp(size_t n)
{
    return (n + kAlign - 1) & ~(kAlign - 1);
}

void* AllocateOrAbort(size_t n)
{
    void* p = std::malloc(n);
    if (p == nullptr)
        std::abort(); // out of memory is not recoverable for the tree's users
    return p;
}

} // namespace

void XmlArenaGrow(XmlArena* arena, size_t atLeast)
{
    size_t size = arena->nextBlock;
    if (size < atLeast)
        size = AlignUp(atLeast);
    ArenaBlock* block = nullptr;
    if (size == kLargestBlock && tCache.count > 0)
        block = tCache.blocks[--tCache.count];
    else
        block = static_cast<ArenaBlock*>(AllocateOrAbort(kHeader + size));
    block->next = arena->blocks;
    block->size = size;
    arena->blocks = block;
    arena->cursor = reinterpret_cast<char*>(block) + kHeader;
    arena->limit = arena->cursor + size;
    // Small documents stay in one or two blocks; large ones settle on the largest size.
    if (arena->nextBlock < kLargestBlock)
        arena->nextBlock *= 2;
}

XmlArena* XmlArenaCreate(size_t firstBlock)
{
    XmlArena* arena = static_cast<XmlArena*>(AllocateOrAbort(sizeof(XmlArena)));
    arena->blocks = nullptr;
    arena->cursor = nullptr;
    arena->limit = nullptr;
    size_t first = firstBlock < kSmallestBlock ? kSmallestBlock : firstBlock;
    arena->nextBlock = AlignUp(first > kLargestBlock ? kLargestBlock : first);
    arena->handles = 0;
    return arena;
}

static void ArenaDestroy(XmlArena* arena)
{
    ArenaBlock* block = arena->blocks;
    while (block != nullptr)
    {
        ArenaBlock* next = block->next;
        if (block->size == kLargestBlock && tCache.count < kCachedBlocks)
            tCache.blocks[tCache.count++] = block;
        else
            std::free(block);
        block = next;
    }
    std::free(arena);
}

char* XmlArenaReserveString(XmlArena* arena, size_t n)
{
    if (static_cast<size_t>(arena->limit - arena->cursor) < n)
        XmlArenaGrow(arena, n);
    return arena->cursor;
}

void XmlArenaSettle(XmlArena* arena, char* string, size_t used)
{
    arena->cursor = string + used;
}

XmlNodeData* XmlNodeCreate(XmlArena* arena, const char* name, size_t nameLength, bool declaration)
{
    XmlNodeData* data = static_cast<XmlNodeData*>(XmlArenaAllocate(arena, sizeof(XmlNodeData)));
    XmlNodeInit(data, name != nullptr ? XmlArenaCopy(arena, name, nameLength) : nullptr, declaration, nullptr,
                arena);
    return data;
}

void XmlNodeRetain(XmlNodeData* data)
{
    ++data->handleCount;
    ++data->arena->handles;
}

void XmlNodeRelease(XmlNodeData* data)
{
    --data->handleCount;
    XmlArena* arena = data->arena;
    if (--arena->handles == 0)
        ArenaDestroy(arena);
}

bool XmlNodeIsAlive(const XmlNodeData* data)
{
    for (const XmlNodeData* record = data; record != nullptr; record = record->parent)
    {
        if (record->handleCount > 0)
            return true;
    }
    return false;
}
