/*
 * Handles what the inline Alloc and Free leave over, and the pool's start, reports and end. A
 * request the full pool turns away passes through AllocWhenFull to AllocOutsidePool and ends on
 * the heap; its pointer later comes back through FreeOutsidePool. Deferred blocks are settled with
 * MakeDeferredReal before a heap fall-back, a dump, a reset or a release works with the list.
 * Until Init sets active_, requests go to the heap.
 */
#include "engine/script/script_memory.h"

#include "engine/script/script_printer.h"

#include <cstdlib>
#include <cstring>

namespace
{
// How much of a block the dump shows: enough to recognise a name or a text, never the whole block.
const size_t DUMP_PREFIX = 64;

// A copy of the few bytes a name or a sender mostly has, without a call: two overlapping words.
void CopyShort(uint8_t* to, const void* data, uint32_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(data);
    if (size >= 8 && size <= 16)
    {
        // Both words are read before either is written. For 11 bytes the head covers 0 to 7 and
        // the tail 3 to 10, so nothing past the size is touched.
        uint64_t head, tail;
        std::memcpy(&head, from, 8);
        std::memcpy(&tail, from + size - 8, 8);
        std::memcpy(to, &head, 8);
        std::memcpy(to + size - 8, &tail, 8);
    }
    else if (size >= 4 && size < 8)
    {
        uint32_t head, tail;
        std::memcpy(&head, from, 4);
        std::memcpy(&tail, from + size - 4, 4);
        std::memcpy(to, &head, 4);
        std::memcpy(to + size - 4, &tail, 4);
    }
    else if (size < 4)
    {
        for (uint32_t i = 0; i < size; ++i)
            to[i] = from[i];
    }
    else
    {
        std::memcpy(to, from, size);
    }
}

uint32_t AddressWord(const void* pointer)
{
    // Keeps the low 32 bits, as the log's %x takes an unsigned int; on a 64-bit build the printed
    // value is not the whole address.
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}
} // namespace

ScriptMemory::~ScriptMemory()
{
    list_.Release();
}

void ScriptMemory::Init()
{
    list_.Init(ItemList::MODE_HEAP, "script memory", ItemList::HEADER_SIZE + BLOCK_SIZE, BLOCK_COUNT,
               &printer_);
    peak_ = 0;
    active_ = true;
}

void ScriptMemory::RaisePeak()
{
    // Alloc calls this only when the busy count passes peak_, so falling back below a mark and
    // reaching it again reports nothing until the peak is zeroed.
    peak_ = list_.BusyCount();
    if (peak_ == 500 || peak_ == 1000 || peak_ == 1500)
        ReportPeak(0);
}

void* ScriptMemory::AllocOutsidePool(int32_t size)
{
    if (deferred_ != 0)
    {
        // Settling the deferred blocks may change what the list can give, so the request starts
        // over at Alloc before the heap is tried.
        MakeDeferredReal();
        return Alloc(size);
    }
    if (size < 1)
        return nullptr;
    void* block = std::malloc(static_cast<size_t>(size));
    printer_.ScriptPrintLevel(1, "WARNING: Standard malloc used. (ptr=%x, size=%d)", AddressWord(block),
                              size);
    return block;
}

void* ScriptMemory::AllocWhenFull(int32_t size)
{
    if (!table_full_warned_)
    {
        printer_.ScriptPrintLevel(0, "WARNING: ScriptMemory Table is full!");
        table_full_warned_ = true;
        Dump(0, nullptr);
    }
    return AllocOutsidePool(size);
}

void ScriptMemory::FreeOutsidePool(void* pointer)
{
    if (pointer == nullptr)
        return;
    if (active_ && list_.ContainsAddress(pointer))
    {
        // The address lies in the pool but is not a busy block's data, as after a second Free of
        // the same block. The heap never gave it out, so it must not reach std::free.
        printer_.ScriptPrintLevel(0, "FATAL ERROR! BAD FREE USED!");
        return;
    }
    printer_.ScriptPrintLevel(1, "WARNING: Standard free used. (ptr=%x)", AddressWord(pointer));
    std::free(pointer);
}

void ScriptMemory::CycleWithCopies(const BlockCopy* copies, uint32_t count, uint32_t first_back)
{
    uint8_t* items[MOST_DEFERRED];
    // The count is checked first because items has room for MOST_DEFERRED entries only; when the
    // list refuses the cycle, nothing is copied.
    if (count > MOST_DEFERRED || !list_.CycleFirstFree(count, first_back, items))
        return;
    for (uint32_t i = 0; i < count; ++i)
        CopyShort(ItemList::DataOf(items[i]), copies[i].data, copies[i].size);
}

void ScriptMemory::GiveBackDeferred(uint32_t first_back)
{
    // The count is saved before the member is cleared, since the cycle still needs it.
    const uint32_t count = deferred_;
    deferred_ = 0;
    CycleWithCopies(deferred_blocks_, count, first_back);
}

void ScriptMemory::TakeAndGiveBack(const BlockCopy* copies, uint32_t count, uint32_t first_back)
{
    CycleWithCopies(copies, count, first_back);
}

void ScriptMemory::Dump(int level, const char* title)
{
    MakeDeferredReal();
    if (!active_)
        return;
    printer_.ScriptPrintLevel(level, "%s", "");
    if (title != nullptr)
        printer_.ScriptPrintLevel(level, "%s (Peak=%d, MaxSize=%d)", title, static_cast<int>(peak_),
                                  max_size_);
    if (list_.BusyCount() == 0)
    {
        printer_.ScriptPrintLevel(level, "Script Memory is empty.");
        return;
    }
    uint8_t* head = list_.FirstBusy();
    uint8_t* item = head;
    int number = 0;
    do
    {
        char prefix[DUMP_PREFIX + 1];
        const char* data = reinterpret_cast<const char*>(ItemList::DataOf(item));
        size_t length = 0;
        // A block need not hold a terminated text, so the scan stops at 64 bytes and the
        // terminator is added in the local copy.
        while (length < DUMP_PREFIX && data[length] != '\0')
            ++length;
        std::memcpy(prefix, data, length);
        prefix[length] = '\0';
        // Prints the item's address, not that of its data, so it differs from the pointer Alloc
        // returned.
        printer_.ScriptPrintLevel(level, "item %4d: %x \"%s\"", number++, AddressWord(item), prefix);
        item = list_.NextInRing(item);
    } while (item != nullptr && item != head);
    printer_.ScriptPrintLevel(level, "%s", "");
}

void ScriptMemory::ReportPeak(int level)
{
    printer_.ScriptPrintLevel(level, "Script Memory Peak Counter = %d (current = %d) MaxSize = %d",
                              static_cast<int>(peak_), static_cast<int>(BusyCount()), max_size_);
}

void ScriptMemory::Reset()
{
    MakeDeferredReal();
    list_.Reset();
    peak_ = 0;
    // Lets the next exhaustion warn and dump again; max_size_ is kept across resets.
    table_full_warned_ = false;
}

void ScriptMemory::Release()
{
    MakeDeferredReal();
    if (!active_)
        return;
    // The report and the dump read the list, so both come before it is released.
    ReportPeak(0);
    Dump(1, nullptr);
    list_.Release();
    active_ = false;
}
