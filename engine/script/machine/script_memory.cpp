#include "engine/script/machine/script_memory.h"

#include "engine/script/machine/script_printer.h"

#include <cstdlib>
#include <cstring>

namespace
{
// A copy of the few bytes a name or a sender mostly has, without a call: two overlapping words.
void CopyShort(uint8_t* to, const void* data, uint32_t size)
{
    const uint8_t* from = static_cast<const uint8_t*>(data);
    if (size >= 8 && size <= 16)
    {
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

// Whether the first and the last word of size bytes (at least a word) at x equal those at y.
template <typename Word> bool SameEnds(const uint8_t* x, const uint8_t* y, uint32_t size)
{
    Word xh, xt, yh, yt;
    std::memcpy(&xh, x, sizeof(Word));
    std::memcpy(&yh, y, sizeof(Word));
    std::memcpy(&xt, x + size - sizeof(Word), sizeof(Word));
    std::memcpy(&yt, y + size - sizeof(Word), sizeof(Word));
    return ((xh ^ yh) | (xt ^ yt)) == 0;
}

// Whether size bytes at a equal those at b, without a call for the few a name or a sender mostly has.
bool SameBytes(const void* a, const void* b, uint32_t size)
{
    const uint8_t* x = static_cast<const uint8_t*>(a);
    const uint8_t* y = static_cast<const uint8_t*>(b);
    if (size >= 8 && size <= 16)
        return SameEnds<uint64_t>(x, y, size);
    if (size >= 4 && size < 8)
        return SameEnds<uint32_t>(x, y, size);
    if (size < 4)
    {
        // The first, middle and last bytes are every byte of up to three.
        if (size == 0)
            return true;
        return ((x[0] ^ y[0]) | (x[size / 2] ^ y[size / 2]) | (x[size - 1] ^ y[size - 1])) == 0;
    }
    if (size <= 32)
    {
        // Whole words, then the last word, which overlaps the one before.
        uint64_t differ = 0;
        for (uint32_t at = 0; at + 8 <= size; at += 8)
            differ |= SameEnds<uint64_t>(x + at, y + at, 8) ? 0 : 1;
        return differ == 0 && SameEnds<uint64_t>(x + size - 8, y + size - 8, 8);
    }
    return std::memcmp(x, y, size) == 0;
}

uint32_t AddressWord(const void* pointer)
{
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
    // A new ring: give-backs owed to the old one went with it.
    owed_cycles_ = 0;
    ++owed_mark_;
    peak_ = 0;
    active_ = true;
}

void ScriptMemory::RaisePeak()
{
    peak_ = list_.BusyCount();
    if (peak_ == 500 || peak_ == 1000 || peak_ == 1500)
        ReportPeak(0);
}

void* ScriptMemory::AllocOutsidePool(int32_t size)
{
    if ((deferred_ | owed_cycles_) != 0)
    {
        Settle();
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
        printer_.ScriptPrintLevel(0, "FATAL ERROR! BAD FREE USED!");
        return;
    }
    printer_.ScriptPrintLevel(1, "WARNING: Standard free used. (ptr=%x)", AddressWord(pointer));
    std::free(pointer);
}

void ScriptMemory::CycleWithCopies(const BlockCopy* copies, uint32_t count, uint32_t first_back, uint32_t skip)
{
    uint8_t* items[MOST_DEFERRED];
    if (count > MOST_DEFERRED || !list_.CycleFirstFree(count, first_back, items, skip))
        return;
    for (uint32_t i = 0; i < count; ++i)
        CopyShort(ItemList::DataOf(items[i]), copies[i].data, copies[i].size);
}

void ScriptMemory::GiveBackDeferred(uint32_t count, uint32_t first_back)
{
    // The blocks deferred since the owed give-backs come after them: the same copies given back are one
    // more owed give-back, as a call in a loop gives back at every turn. Blocks deferred before them (the
    // call that this one ran inside) stay the first free ones.
    if (count > deferred_)
        count = deferred_;
    const uint32_t kept = deferred_ - count;
    deferred_ = kept;
    if (count != 0)
        TakeAndGiveBack(deferred_blocks_ + kept, count, first_back);
}

void ScriptMemory::TakeAndGiveBack(const BlockCopy* copies, uint32_t count, uint32_t first_back)
{
    ++owed_mark_;
    if (owed_cycles_ != 0)
    {
        if (owed_cycles_ < MOST_OWED && deferred_ == 0 && SameAsOwed(copies, count, first_back))
        {
            ++owed_cycles_;
            return;
        }
        PayOwed();
    }
    if (deferred_ != 0 && deferred_ + count <= MOST_DEFERRED && first_back <= count)
    {
        // Taken after the deferred blocks (a leaf called by a call that defers its own) and given back
        // before them: the deferred ones stay the first free blocks.
        CycleWithCopies(copies, count, first_back, deferred_);
        return;
    }
    if (deferred_ != 0 || count > MOST_DEFERRED || first_back > count)
    {
        Settle();
        CycleWithCopies(copies, count, first_back);
        return;
    }
    // Owed: the copies' bytes are kept as they are now.
    uint32_t total = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        owed_sizes_[i] = copies[i].size;
        total += copies[i].size;
    }
    if (owed_bytes_.size() < total)
        owed_bytes_.resize(total);
    uint32_t at = 0;
    for (uint32_t i = 0; i < count; ++i)
    {
        std::memcpy(owed_bytes_.data() + at, copies[i].data, copies[i].size);
        at += copies[i].size;
    }
    owed_bytes_size_ = total;
    owed_count_ = count;
    owed_first_back_ = first_back;
    owed_cycles_ = 1;
}

bool ScriptMemory::SameAsOwed(const BlockCopy* copies, uint32_t count, uint32_t first_back) const
{
    if (count != owed_count_ || first_back != owed_first_back_)
        return false;
    const uint8_t* kept = owed_bytes_.data();
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t size = copies[i].size;
        if (size != owed_sizes_[i] || !SameBytes(kept, copies[i].data, size))
            return false;
        kept += size;
    }
    return true;
}

void ScriptMemory::Settle()
{
    if (owed_cycles_ != 0)
        PayOwed();
    MakeDeferredReal();
}

void ScriptMemory::PayOwed()
{
    ++owed_mark_;
    const uint32_t cycles = owed_cycles_;
    owed_cycles_ = 0;
    BlockCopy copies[MOST_DEFERRED];
    const uint8_t* kept = owed_bytes_.data();
    for (uint32_t i = 0; i < owed_count_; ++i)
    {
        copies[i] = {kept, owed_sizes_[i]};
        kept += owed_sizes_[i];
    }
    // A few are cheaper one by one than a walk of the whole ring.
    const uint32_t free = list_.ItemCount() - 1 - list_.BusyCount();
    if (static_cast<uint64_t>(cycles) * 16 >= free && PayOwedAtOnce(copies, cycles))
        return;
    for (uint32_t k = 0; k < cycles; ++k)
        CycleWithCopies(copies, owed_count_, owed_first_back_);
}

bool ScriptMemory::PayOwedAtOnce(const BlockCopy* copies, uint64_t cycles)
{
    const uint32_t count = owed_count_;
    const uint32_t first_back = owed_first_back_;
    ring_.resize(list_.ItemCount());
    const int64_t found = list_.FreeOrder(ring_.data(), static_cast<uint32_t>(ring_.size()));
    if (found < 0 || count == 0)
        return false;
    const uint32_t free = static_cast<uint32_t>(found);
    // Fewer free than a give-back takes: none of them moved anything.
    if (free < count)
        return true;
    // One give-back moves the item at place p (from the ring's front) to p - count, and the first count to
    // the end, the one taken at first_back first: taken k-th, it ends at free - count + the place it is
    // given back at.
    const auto step = [&](uint32_t p)
    { return p >= count ? p - count : free - count + (p + count - first_back) % count; };
    // Each item goes round its cycle of the step: cycles steps along it.
    arranged_.assign(free, nullptr);
    positions_.clear();
    std::vector<bool> seen(free, false);
    for (uint32_t start = 0; start < free; ++start)
    {
        if (seen[start])
            continue;
        positions_.clear();
        for (uint32_t p = start; !seen[p]; p = step(p))
        {
            seen[p] = true;
            positions_.push_back(p);
        }
        const uint64_t length = positions_.size();
        const uint64_t shift = cycles % length;
        for (uint64_t i = 0; i < length; ++i)
            arranged_[positions_[(i + shift) % length]] = ring_[positions_[i]];
    }
    // What each item holds: the copies it was given at its latest give-back of each kind, oldest first.
    // Walking back in time from its place at the end, each give-back that moved it is found in one step.
    // Between two of its give-backs an item's kind grows by free - first_back (modulo count), so its
    // latest count give-backs show every kind it ever had.
    for (uint32_t q = 0; q < free; ++q)
    {
        uint32_t kinds[MOST_DEFERRED];
        uint32_t found_kinds = 0;
        uint64_t time = cycles;
        uint32_t place = q;
        bool given[MOST_DEFERRED] = {};
        for (uint32_t moves = 0; time > 0 && found_kinds < count && moves < count; ++moves)
        {
            if (place < free - count)
            {
                const uint64_t back = (free - count - place + count - 1) / count;
                if (back >= time)
                    break;
                place += static_cast<uint32_t>(back) * count;
                time -= back;
            }
            // Given back at give-back number time, having been taken at the place that is its kind.
            const uint32_t kind = (place - (free - count) + first_back) % count;
            if (!given[kind])
            {
                given[kind] = true;
                kinds[found_kinds++] = kind;
            }
            place = kind;
            --time;
        }
        // Found latest first: written in the opposite order.
        uint8_t* data = ItemList::DataOf(arranged_[q]);
        for (uint32_t k = found_kinds; k-- > 0;)
            CopyShort(data, copies[kinds[k]].data, copies[kinds[k]].size);
    }
    list_.RelinkFree(arranged_.data(), free);
    return true;
}

void ScriptMemory::Dump(int level, const char* title)
{
    Settle();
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
        // The block's whole text: a block that holds no terminator in its own bytes (a name table, a
        // block reused after a longer text) is read to its end and no further.
        const char* data = reinterpret_cast<const char*>(ItemList::DataOf(item));
        const void* terminator = std::memchr(data, '\0', BLOCK_SIZE);
        const int length = terminator != nullptr
                               ? static_cast<int>(static_cast<const char*>(terminator) - data)
                               : BLOCK_SIZE;
        printer_.ScriptPrintLevel(level, "item %4d: %x \"%.*s\"", number++, AddressWord(item), length, data);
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
    Settle();
    list_.Reset();
    peak_ = 0;
    table_full_warned_ = false;
}

void ScriptMemory::Release()
{
    Settle();
    if (!active_)
        return;
    ReportPeak(0);
    Dump(1, nullptr);
    list_.Release();
    active_ = false;
}
