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
    void* Alloc(int32_t size) override;
    // Null is ignored; a pointer into the pool must be a busy block's data.
    void Free(void* pointer) override;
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
    ScriptPrinter& printer_;
    ItemList list_;
    bool active_ = false;
    bool table_full_warned_ = false;
    uint32_t peak_ = 0;
    int32_t max_size_ = 0;
};
