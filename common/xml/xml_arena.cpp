#include "common/xml/xml_node_data.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Records and arrays hold nothing wider than a pointer.
const size_t kAlign = alignof(void*);
const size_t kSmallestBlock = 1024;

struct ArenaBlock
{
    ArenaBlock* next;
    size_t size; // usable bytes after the header
};

const size_t kHeader = (sizeof(ArenaBlock) + kAlign - 1) & ~(kAlign - 1);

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

struct XmlArena
{
    ArenaBlock* blocks;
    char* cursor;
    char* limit;
    size_t nextBlock;
    int64_t liveRecords;
};

static void AddBlock(XmlArena* arena, size_t atLeast)
{
    size_t size = arena->nextBlock;
    if (size < atLeast)
        size = AlignUp(atLeast);
    ArenaBlock* block = static_cast<ArenaBlock*>(AllocateOrAbort(kHeader + size));
    block->next = arena->blocks;
    block->size = size;
    arena->blocks = block;
    arena->cursor = reinterpret_cast<char*>(block) + kHeader;
    arena->limit = arena->cursor + size;
    // Doubling keeps the number of blocks logarithmic in the document size.
    arena->nextBlock = size * 2;
}

XmlArena* XmlArenaCreate(size_t firstBlock)
{
    XmlArena* arena = static_cast<XmlArena*>(AllocateOrAbort(sizeof(XmlArena)));
    arena->blocks = nullptr;
    arena->cursor = nullptr;
    arena->limit = nullptr;
    arena->nextBlock = AlignUp(firstBlock < kSmallestBlock ? kSmallestBlock : firstBlock);
    arena->liveRecords = 0;
    return arena;
}

static void ArenaDestroy(XmlArena* arena)
{
    ArenaBlock* block = arena->blocks;
    while (block != nullptr)
    {
        ArenaBlock* next = block->next;
        std::free(block);
        block = next;
    }
    std::free(arena);
}

void* XmlArenaAllocate(XmlArena* arena, size_t size)
{
    // Strings leave the cursor anywhere; records and arrays start on the next aligned byte.
    const size_t misalignment = reinterpret_cast<uintptr_t>(arena->cursor) & (kAlign - 1);
    const size_t padding = misalignment != 0 ? kAlign - misalignment : 0;
    if (static_cast<size_t>(arena->limit - arena->cursor) < size + padding)
    {
        AddBlock(arena, size); // a fresh block starts aligned
        void* p = arena->cursor;
        arena->cursor += size;
        return p;
    }
    void* p = arena->cursor + padding;
    arena->cursor += padding + size;
    return p;
}

char* XmlArenaCopy(XmlArena* arena, const char* text, size_t n)
{
    // Strings need no alignment: take them byte-exact from the current block.
    if (static_cast<size_t>(arena->limit - arena->cursor) < n + 1)
        AddBlock(arena, n + 1);
    char* copy = arena->cursor;
    arena->cursor += n + 1;
    if (n != 0)
        std::memcpy(copy, text, n);
    copy[n] = '\0';
    return copy;
}

XmlNodeData* XmlNodeCreate(XmlArena* arena, const char* name, size_t nameLength, bool declaration)
{
    XmlNodeData* data = static_cast<XmlNodeData*>(XmlArenaAllocate(arena, sizeof(XmlNodeData)));
    std::memset(static_cast<void*>(data), 0, sizeof(XmlNodeData));
    data->name = name != nullptr ? XmlArenaCopy(arena, name, nameLength) : nullptr;
    data->declaration = declaration ? 1 : 0;
    data->referenceCount = 1;
    data->arena = arena;
    ++arena->liveRecords;
    return data;
}

void XmlNodeRelease(XmlNodeData* data)
{
    if (--data->referenceCount > 0)
        return;
    // Records whose count reached 0 wait in a list threaded through their parent field, which a dying record no
    // longer needs: no allocation and no recursion however deep the tree is.
    data->parent = nullptr;
    XmlNodeData* dying = data;
    while (dying != nullptr)
    {
        XmlNodeData* record = dying;
        dying = record->parent;
        for (int32_t i = 0; i < record->childCount; ++i)
        {
            XmlNodeData* child = record->children[i];
            child->parent = nullptr;
            if (--child->referenceCount == 0)
            {
                child->parent = dying;
                dying = child;
            }
        }
        XmlArena* arena = record->arena;
        // Children are always carved from their parent's arena, and every record still in the list is counted
        // live, so the arena cannot go while the list still points into it.
        if (--arena->liveRecords == 0)
            ArenaDestroy(arena);
    }
}
