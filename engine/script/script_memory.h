#pragma once

// The pool the script system takes its memory from: 2000 blocks of 4096 usable bytes, at most 1999 in use
// (the list's head item is never handed out). A request the pool cannot serve goes to the heap with a
// warning, so a leak or an exhausted pool shows in "Script.log" instead of failing a script.

#include "engine/script/block_pool.h"
#include "engine/script/item_list.h"

#include <cstdint>

class ScriptPrinter;

class ScriptMemory final : public BlockPool
{
  public:
    static const int32_t BLOCK_SIZE = 4096;
    static const uint32_t BLOCK_COUNT = 2000;

    explicit ScriptMemory(ScriptPrinter& printer) : printer_(printer) {}
    ~ScriptMemory();
    ScriptMemory(const ScriptMemory&) = delete;
    ScriptMemory& operator=(const ScriptMemory&) = delete;

    void Init();
    // A block's data, a heap block, or null for a size below 1.
    void* Alloc(int32_t size) override
    {
        // Inline for the common case, a pool block while the pool has room: every text a script makes
        // comes from here.
        if (size < 1 || size > BLOCK_SIZE || !active_)
            return AllocOutsidePool(size);
        uint8_t* item = list_.BusyCount() < MOST_BUSY ? list_.Take() : nullptr;
        if (item == nullptr)
            return AllocWhenFull(size);
        if (list_.BusyCount() > peak_)
            RaisePeak();
        if (size > max_size_)
            max_size_ = size;
        return ItemList::DataOf(item);
    }
    // Null is ignored; a pointer into the pool must be a busy block's data.
    void Free(void* pointer) override
    {
        if (pointer == nullptr)
            return;
        uint8_t* item = active_ ? list_.ItemOfData(pointer) : nullptr;
        if (item == nullptr || ItemList::TagOf(item) != ItemList::TAG_BUSY)
        {
            FreeOutsidePool(pointer);
            return;
        }
        list_.Give(item);
    }
    // Lists the used blocks (each with a short prefix of its text).
    void Dump(int level, const char* title);
    void ReportPeak(int level);
    void Reset();
    void Release();

    bool IsActive() const { return active_; }
    uint32_t BusyCount() const { return list_.BusyCount(); }
    uint32_t Peak() const { return peak_; }
    int32_t MaxSize() const { return max_size_; }
    // Whether the pointer is a pool block (not a heap fall-back).
    bool IsPoolBlock(const void* pointer) const { return active_ && list_.ItemOfData(pointer) != nullptr; }

  private:
    // The pool is treated as full at one block short of its items: the list's head is never handed out.
    static const uint32_t MOST_BUSY = BLOCK_COUNT - 1;

    // Alloc's and Free's other cases: below 1 (null), above a block or the pool inactive (the heap), the
    // pool full (a warning and a dump the first time, then the heap); a heap pointer, a wrong pointer into
    // the pool.
    void* AllocOutsidePool(int32_t size);
    void* AllocWhenFull(int32_t size);
    void FreeOutsidePool(void* pointer);
    void RaisePeak();

    ScriptPrinter& printer_;
    ItemList list_;
    bool active_ = false;
    bool table_full_warned_ = false;
    uint32_t peak_ = 0;
    int32_t max_size_ = 0;
};
