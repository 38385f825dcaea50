#pragma once

// A fixed-capacity list of equal items with a free ring and a busy ring, both circular and doubly linked.
// Items are handed out in the order they were given back, and each carries a 12-byte header (next, prev, tag)
// in front of its data. The links are 32-bit byte offsets in the area (plus one, 0 for none), so the header
// keeps its 12 bytes on every pointer width. The script memory pool and the path search build on it.

#include <cstddef>
#include <cstdint>
#include <cstring>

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
    uint8_t* Take()
    {
        // Every script text and name table passes here and through Give, a function call four times each,
        // so the moves of a sound ring are inline and only a broken or exhausted list takes the checked way.
        const uint32_t number = free_head_ != nullptr ? ReadLink(free_head_, NEXT) : 0;
        if (number <= FREE_HEAD_LINK)
            return TakeChecked();
        uint8_t* item = ItemAt(number);
        const uint32_t next = ReadLink(item, NEXT);
        WriteLink(free_head_, NEXT, next);
        WriteLink(ItemAt(next), PREV, FREE_HEAD_LINK);
        AppendBusy(item, number);
        return item;
    }
    void Give(uint8_t* item)
    {
        const uint32_t next = ReadLink(item, NEXT);
        const uint32_t prev = ReadLink(item, PREV);
        if (item[TAG] != TAG_BUSY || next == 0 || prev == 0 || free_head_ == nullptr)
        {
            GiveChecked(item);
            return;
        }
        const uint32_t number = LinkOf(item);
        if (next == number)
            busy_head_ = 0;
        else if (number == busy_head_)
            busy_head_ = next;
        WriteLink(ItemAt(prev), NEXT, next);
        WriteLink(ItemAt(next), PREV, prev);
        --busy_count_;
        // At the end of the free ring, just before its head, so the oldest given back goes out first.
        LinkBeforeHead(free_head_, FREE_HEAD_LINK, item, number);
        item[TAG] = TAG_FREE;
    }
    // The first count free items as if each were taken and all were then given back, the one at first_back
    // first, those after it, then those before it: the rings end as they would, without the items passing
    // through the busy ring. items receives them in the order they would have been taken. False, with
    // nothing moved, when fewer are free, first_back is past count or count is above MOST_CYCLED.
    // At most MOST_CYCLED items. With skip, the count items after the first skip free ones, which stay.
    static const uint32_t MOST_CYCLED = 16;
    bool CycleFirstFree(uint32_t count, uint32_t first_back, uint8_t** items, uint32_t skip = 0);
    // The free items in the order they would be taken, into items (room for most); their number, or -1 for
    // a ring that does not close within most items or holds a link to no item.
    int64_t FreeOrder(uint8_t** items, uint32_t most) const;
    // Links the free ring anew with these free items, in this order (every free item once).
    void RelinkFree(uint8_t* const* items, uint32_t count);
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
        // Past the area, or before it (the difference wraps around), either way at least area_bytes_.
        const uint64_t offset = reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(area_);
        if (area_ == nullptr || offset >= area_bytes_ || offset < HEADER_SIZE)
            return nullptr;
        // An exact division by the item size, a shift and a multiply by the odd part's inverse: the quotient
        // is an item's number only when the remainder is 0, which a number inside the area and no low bits
        // below the size's power of two tell.
        const uint64_t start = offset - HEADER_SIZE;
        const uint64_t low_bits = (uint64_t{1} << size_shift_) - 1;
        if ((start & low_bits) != 0 || (start >> size_shift_) * size_inverse_ >= item_count_)
            return nullptr;
        return area_ + start;
    }
    bool ContainsAddress(const void* data) const
    {
        const uint64_t offset = reinterpret_cast<uintptr_t>(data) - reinterpret_cast<uintptr_t>(area_);
        return area_ != nullptr && offset < area_bytes_;
    }

    // The first item (the free ring's head), from which items are numbered.
    const uint8_t* Area() const { return area_; }
    uint32_t BusyCount() const { return busy_count_; }
    uint32_t ItemCount() const { return item_count_; }
    uint32_t ItemSize() const { return item_size_; }
    const char* Name() const { return name_ ? name_ : ""; }

  private:
    static const int NEXT = 0;
    static const int PREV = 4;
    static const int TAG = 8;
    // The free head is the area's first item, at offset 0.
    static const uint32_t FREE_HEAD_LINK = 1;

    static uint32_t ReadLink(const uint8_t* item, int offset)
    {
        uint32_t value;
        std::memcpy(&value, item + offset, sizeof(value));
        return value;
    }
    static void WriteLink(uint8_t* item, int offset, uint32_t value)
    {
        std::memcpy(item + offset, &value, sizeof(value));
    }
    // A link is the item's byte offset in the area plus one, 0 for none: the item is one add away and an
    // item's link one subtract, and every ring move makes a dozen of either.
    uint8_t* ItemAt(uint32_t link) const { return link ? area_ + (link - 1) : nullptr; }
    uint32_t LinkOf(const uint8_t* item) const { return item ? static_cast<uint32_t>(item - area_) + 1 : 0; }
    uint8_t* Next(const uint8_t* item) const;
    uint8_t* Prev(const uint8_t* item) const;
    bool IsDetached(const uint8_t* item) const;
    void Report(const char* message) const;
    // Links the item (its link given) in at the end of a ring, between its last item and its head.
    void LinkBeforeHead(uint8_t* head, uint32_t head_link, uint8_t* item, uint32_t number)
    {
        const uint32_t last = ReadLink(head, PREV);
        WriteLink(ItemAt(last), NEXT, number);
        WriteLink(item, PREV, last);
        WriteLink(item, NEXT, head_link);
        WriteLink(head, PREV, number);
    }
    // Appends a detached item, whose link is given, to the busy ring.
    void AppendBusy(uint8_t* item, uint32_t number)
    {
        if (busy_head_ == 0)
        {
            busy_head_ = number;
            WriteLink(item, NEXT, number);
            WriteLink(item, PREV, number);
        }
        else
        {
            LinkBeforeHead(ItemAt(busy_head_), busy_head_, item, number);
        }
        ++busy_count_;
        item[TAG] = TAG_BUSY;
    }
    // Take and Give of a list whose rings are not as a sound list's: each check writes its message.
    uint8_t* TakeChecked();
    void GiveChecked(uint8_t* item);

    char* name_ = nullptr;
    uint8_t* area_ = nullptr;
    uint8_t* free_head_ = nullptr;
    // The link of the busy ring's first item; 0 when no item is busy.
    uint32_t busy_head_ = 0;
    // item_size_ * item_count_.
    uint64_t area_bytes_ = 0;
    uint32_t item_size_ = 0;
    uint32_t item_count_ = 0;
    uint32_t busy_count_ = 0;
    // item_size_ = odd << size_shift_, and size_inverse_ * odd = 1 modulo 2^64.
    uint32_t size_shift_ = 0;
    uint64_t size_inverse_ = 1;
    int mode_ = MODE_STATIC;
    ScriptPrinter* printer_ = nullptr;
};
