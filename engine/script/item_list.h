#pragma once

// A fixed-capacity list of equal items with a free ring and a busy ring, both circular and doubly linked.
// Items are handed out in the order they were given back, and each carries a 12-byte header (next, prev, tag)
// in front of its data. The links are 32-bit item numbers (plus one, 0 for none), so the header keeps its
// 12 bytes on every pointer width. The script memory pool and the path search build on it.

#include <cstddef>
#include <cstdint>

class ScriptPrinter;

class ItemList
{
  public:
    static const uint32_t HEADER_SIZE = 12;
    static const uint8_t TAG_FREE = 'F';
    static const uint8_t TAG_BUSY = 'B';
    static const uint8_t TAG_DETACHED = '0';
    static const int MODE_STATIC = 0;
    static const int MODE_HEAP = 1;

    ItemList() = default;
    ~ItemList() { Release(); }
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;

    // Mode 0 uses the area given before with SetStaticArea; mode 1 takes one from the heap. Messages go to
    // the printer (null: none).
    void SetStaticArea(uint8_t* area) { area_ = area; }
    bool Init(int mode, const char* name, uint32_t item_size, uint32_t item_count, ScriptPrinter* printer);
    void BuildFreeRing();
    // The oldest free item (its header), moved to the busy ring; null when none is left.
    uint8_t* Take();
    void Give(uint8_t* item);
    bool RemoveBusy(uint8_t* item);
    bool InsertBusy(uint8_t* item);
    bool InsertFree(uint8_t* item);
    uint8_t* FirstBusy() const;
    // The busy item taken most recently.
    uint8_t* LastBusy() const;
    // The item after this one in its ring.
    uint8_t* NextInRing(const uint8_t* item) const;
    void Reset();
    void Release();

    static uint8_t* DataOf(uint8_t* item) { return item + HEADER_SIZE; }
    static uint8_t TagOf(const uint8_t* item) { return item[8]; }
    // The item whose data begins at data, when data lies in the area at that distance; else null. Every
    // free of a pool block asks both, so they stay inline.
    uint8_t* ItemOfData(const void* data) const
    {
        if (!ContainsAddress(data))
            return nullptr;
        const uint64_t offset = static_cast<uint64_t>(static_cast<const uint8_t*>(data) - area_);
        if (offset < HEADER_SIZE)
            return nullptr;
        // The same exact division as a link write: the quotient is the item's number only when the remainder
        // is 0, which a number inside the area and no low bits below the size's power of two tell.
        const uint64_t start = offset - HEADER_SIZE;
        const uint64_t low_bits = (uint64_t{1} << size_shift_) - 1;
        if ((start & low_bits) != 0 || (start >> size_shift_) * size_inverse_ >= item_count_)
            return nullptr;
        return area_ + start;
    }
    bool ContainsAddress(const void* data) const
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        return area_ != nullptr && p >= area_ && p < area_ + static_cast<size_t>(item_size_) * item_count_;
    }

    uint32_t BusyCount() const { return busy_count_; }
    uint32_t ItemCount() const { return item_count_; }
    uint32_t ItemSize() const { return item_size_; }
    const char* Name() const { return name_ ? name_ : ""; }

  private:
    uint8_t* ItemAt(uint32_t number) const { return number ? area_ + (number - 1) * item_size_ : nullptr; }
    // Every link write turns an item's address into its number. Items start at whole multiples of the item
    // size, so the division is exact and a shift and a multiply by the odd part's inverse give it: a 64-bit
    // divide on every write was most of what a ring move cost.
    uint32_t NumberOf(const uint8_t* item) const
    {
        if (item == nullptr)
            return 0;
        const uint64_t offset = static_cast<uint64_t>(item - area_);
        return static_cast<uint32_t>((offset >> size_shift_) * size_inverse_) + 1;
    }
    uint8_t* Next(const uint8_t* item) const;
    uint8_t* Prev(const uint8_t* item) const;
    void SetNext(uint8_t* item, const uint8_t* next);
    void SetPrev(uint8_t* item, const uint8_t* prev);
    bool IsDetached(const uint8_t* item) const;
    void Report(const char* message) const;
    // Appends a detached item, whose number is given, to the busy ring.
    void AppendBusy(uint8_t* item, uint32_t number);

    char* name_ = nullptr;
    uint8_t* area_ = nullptr;
    uint8_t* free_head_ = nullptr;
    uint8_t* busy_head_ = nullptr;
    uint32_t item_size_ = 0;
    uint32_t item_count_ = 0;
    uint32_t busy_count_ = 0;
    // item_size_ = odd << size_shift_, and size_inverse_ * odd = 1 modulo 2^64.
    uint32_t size_shift_ = 0;
    uint64_t size_inverse_ = 1;
    int mode_ = MODE_STATIC;
    ScriptPrinter* printer_ = nullptr;
};
