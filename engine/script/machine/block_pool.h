#pragma once

// Memory that records are taken from and given back to one block at a time. The script memory is one; the
// region geometry keeps its shapes in it without linking the rest of the script system.

#include <cstdint>

class BlockPool
{
  public:
    // A block of at least size bytes; null when none can be had.
    virtual void* Alloc(int32_t size) = 0;
    // Gives a block of this pool back; null is ignored.
    virtual void Free(void* pointer) = 0;

  protected:
    ~BlockPool() = default;
};
