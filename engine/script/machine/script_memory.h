#pragma once

// The pool the script system takes its memory from: 2000 blocks of 4096 usable bytes, at most 1999 in use
// (the list's head item is never handed out). A request the pool cannot serve goes to the heap with a
// warning, so a leak or an exhausted pool shows in "Script.log" instead of failing a script.

#include "engine/script/machine/block_pool.h"
#include "engine/script/machine/item_list.h"

#include <cstdint>
#include <vector>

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
        if (size < 1 || size > BLOCK_SIZE || !active_ || (deferred_ | owed_cycles_) != 0)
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
        if ((deferred_ | owed_cycles_) != 0)
            Settle();
        uint8_t* item = active_ ? list_.ItemOfData(pointer) : nullptr;
        if (item == nullptr || ItemList::TagOf(item) != ItemList::TAG_BUSY)
        {
            FreeOutsidePool(pointer);
            return;
        }
        list_.Give(item);
    }

    // Deferred blocks. A function call that runs to its end takes a few small blocks and gives them back
    // before anything else touches the pool; such a block may be counted as taken without being taken, and
    // when the call is over the ring is left as taking and giving it back would have left it. Whatever
    // reaches the pool meanwhile (an Alloc, a Free, a dump, a reset) first has the owner make the deferred
    // blocks real, in the order they were deferred, so that nothing can tell the two ways apart.
    // Called to make them real: the owner takes each block with Alloc, in order, as it would have.
    typedef void (*MakeRealFunction)(void* owner);
    void SetDeferredOwner(MakeRealFunction make_real, void* owner)
    {
        make_real_ = make_real;
        owner_ = owner;
    }
    // Counts a block of size bytes that would have held a copy of data as taken, when taking it would
    // change neither the peak (and so no peak line is due) nor the largest size and the pool has room for
    // it; false otherwise, and the caller takes it for real (after the deferred ones, which its Alloc makes
    // real first). data stays until the block is given back or made real.
    bool Defer(const void* data, int32_t size)
    {
        if (!active_ || make_real_ == nullptr || size < 1 || size > max_size_ ||
            list_.BusyCount() + deferred_ + 1 > peak_ || deferred_ == MOST_DEFERRED)
            return false;
        deferred_blocks_[deferred_++] = {data, static_cast<uint32_t>(size)};
        return true;
    }
    // Whether count more blocks of at most size bytes would each be deferred by Defer.
    bool CanDefer(int32_t size, uint32_t count) const
    {
        return active_ && make_real_ != nullptr && size >= 1 && size <= max_size_ &&
               list_.BusyCount() + deferred_ + count <= peak_ && deferred_ + count <= MOST_DEFERRED;
    }
    void MakeDeferredReal()
    {
        if (deferred_ == 0)
            return;
        deferred_ = 0;
        make_real_(owner_);
    }
    static const uint32_t MOST_DEFERRED = 16;
    // Owed give-backs are paid at this many even when nothing reaches the pool.
    static const uint32_t MOST_OWED = 1u << 30;
    static_assert(MOST_DEFERRED <= ItemList::MOST_CYCLED, "every deferred block is given back in one cycle");
    // Gives back the last count deferred blocks, the one deferred at first_back among them first, then
    // those after it, then those before it, as the frees would have; those deferred before them stay.
    void GiveBackDeferred(uint32_t count, uint32_t first_back);
    // What a block holds from its copy.
    struct BlockCopy
    {
        const void* data;
        uint32_t size;
    };
    // Deferring count blocks of these copies, after those deferred already (which stay deferred), and
    // giving them back at once as GiveBackDeferred does, in one go; only when CanDefer said each would be
    // deferred. A call in a loop
    // gives back the same copies at every turn with nothing else reaching the pool between them: such
    // give-backs are owed to the ring and paid when anything next reaches it (an Alloc, a Free, a dump, a
    // reset, deferred blocks), many at once in one rearrangement of the ring, so that the ring's order and
    // every block's bytes end as the give-backs one by one would have left them.
    void TakeAndGiveBack(const BlockCopy* copies, uint32_t count, uint32_t first_back);
    // Changes whenever a give-back is owed by TakeAndGiveBack or the owed ones are paid; 0 for none owed.
    uint64_t OwedMark() const { return owed_cycles_ != 0 ? owed_mark_ : 0; }
    // One more give-back of the copies owed last, for a caller that knows they hold the same bytes (it
    // owed them itself, and OwedMark is what it was just after); false when the count is full.
    bool OweAgain()
    {
        if (owed_cycles_ == 0 || owed_cycles_ >= MOST_OWED || deferred_ != 0)
            return false;
        ++owed_cycles_;
        return true;
    }

    // Lists the used blocks (each with a short prefix of its text).
    void Dump(int level, const char* title);
    void ReportPeak(int level);
    void Reset();
    void Release();

    bool IsActive() const { return active_; }
    uint32_t BusyCount() const { return list_.BusyCount() + deferred_; }
    uint32_t Peak() const { return peak_; }
    int32_t MaxSize() const { return max_size_; }
    // The number of the item whose address a dump shows as this word (the head item is 0).
    uint32_t ItemNumber(uint32_t address_word) const
    {
        const uint32_t first = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(list_.Area()));
        return (address_word - first) / (ItemList::HEADER_SIZE + BLOCK_SIZE);
    }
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
    // Pays the owed give-backs, then makes the deferred blocks real: in the order they happened.
    void Settle();
    void PayOwed();
    // The ring as owed_cycles_ give-backs of the owed copies leave it, arranged at once.
    bool PayOwedAtOnce(const BlockCopy* copies, uint64_t cycles);
    bool SameAsOwed(const BlockCopy* copies, uint32_t count, uint32_t first_back) const;

    ScriptPrinter& printer_;
    ItemList list_;
    bool active_ = false;
    bool table_full_warned_ = false;
    uint32_t peak_ = 0;
    // Blocks counted as taken but not taken (see Defer).
    uint32_t deferred_ = 0;
    // What each deferred block would have held, written into its item when it is given back: a freed
    // block keeps what it held, which a block taken later and not filled to its end shows in a dump.
    BlockCopy deferred_blocks_[MOST_DEFERRED];
    // The first count free items cycled to the end of the ring as given back from first_back on, each
    // holding its copy.
    // skip: the deferred blocks, the first free ones, which stay.
    inline void CycleWithCopies(const BlockCopy* copies, uint32_t count, uint32_t first_back, uint32_t skip = 0);
    // Owed give-backs (see TakeAndGiveBack): how many, of how many blocks each, the first given back, and
    // the copies' sizes and bytes as they were given back (the sources may change once the pool is paid).
    uint32_t owed_cycles_ = 0;
    uint64_t owed_mark_ = 0;
    uint32_t owed_count_ = 0;
    uint32_t owed_first_back_ = 0;
    uint32_t owed_sizes_[MOST_DEFERRED] = {};
    uint32_t owed_bytes_size_ = 0;
    std::vector<uint8_t> owed_bytes_;
    // Room for the free ring when many give-backs are paid at once.
    std::vector<uint8_t*> ring_;
    std::vector<uint8_t*> arranged_;
    std::vector<uint32_t> positions_;
    MakeRealFunction make_real_ = nullptr;
    void* owner_ = nullptr;
    int32_t max_size_ = 0;
};
