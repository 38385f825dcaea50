/*
 * Sets up a pool of equal items in one memory area and holds the ring operations that are checked
 * or work on many items at once. Init settles the geometry and BuildFreeRing links every item into
 * the free ring. From then on an item goes from free to busy to detached and back to free, and its
 * tag must agree with its links at each step. The area's first item stays behind as the free
 * ring's head and is not handed out, so a pool of n items serves n - 1. The inline Take and Give
 * come here when a ring is exhausted or a check fails.
 */
#include "engine/script/machine/item_list.h"

#include "engine/script/machine/script_printer.h"
#include "platform/large_block.h"

#include <cstdlib>
#include <cstring>

namespace
{
// The inverse of an odd number modulo 2^64: each Newton step doubles the correct low bits, and the odd
// number is its own inverse to 3 bits, so five steps reach 96.
uint64_t OddInverse(uint64_t odd)
{
    // For 3, the start is right to 3 bits because 3 * 3 = 9 = 1 modulo 8. One step gives 3 * (2 -
    // 9) = -21, and 3 * -21 = -63 is 1 modulo 64, so 6 bits are right. Unsigned wraparound
    // supplies the modulus.
    uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step)
        inverse *= 2 - odd * inverse;
    return inverse;
}
} // namespace

uint8_t* ItemList::Next(const uint8_t* item) const
{
    return ItemAt(ReadLink(item, NEXT));
}

uint8_t* ItemList::Prev(const uint8_t* item) const
{
    return ItemAt(ReadLink(item, PREV));
}

// An item alone in a ring links to itself with a nonzero link, so two zero links mean it is in no
// ring.
bool ItemList::IsDetached(const uint8_t* item) const
{
    return ReadLink(item, NEXT) == 0 && ReadLink(item, PREV) == 0;
}

void ItemList::Report(const char* message) const
{
    if (printer_ != nullptr)
        printer_->ScriptPrint(message, Name());
}

bool ItemList::Init(int mode, const char* name, uint32_t item_size, uint32_t item_count,
                    ScriptPrinter* printer)
{
    printer_ = printer;
    const char* shown = name ? name : "";
    // Links hold byte offsets in 32 bits.
    if (item_size < HEADER_SIZE || item_count == 0 ||
        static_cast<uint64_t>(item_size) * item_count >= UINT32_MAX)
    {
        if (printer_)
            printer_->ScriptPrint("Out of memory allocating dynamic list: %s\n", shown);
        return false;
    }
    const size_t bytes = static_cast<size_t>(item_size) * item_count;
    if (mode == MODE_HEAP)
    {
        // On large pages where the system has them: the free ring hands blocks out in the order they came
        // back, so consecutive takes land a whole pool apart, and on ordinary pages each one cost a
        // page-table walk. The area is cleared here, once, as the static one is below.
        area_ = reinterpret_cast<uint8_t*>(platform::AllocateLargeBlock(bytes));
        if (area_ == nullptr)
        {
            if (printer_)
                printer_->ScriptPrint("Out of memory allocating dynamic list: %s\n", shown);
            return false;
        }
    }
    else if (area_ == nullptr)
    {
        if (printer_)
            printer_->ScriptPrint("Attempt to init static list but area is NULL in list: %s\n", shown);
        return false;
    }
    std::memset(area_, 0, bytes);
    mode_ = mode;
    area_bytes_ = bytes;
    item_size_ = item_size;
    item_count_ = item_count;
    size_shift_ = 0;
    // Ends because item_size is at least HEADER_SIZE here and so has a set bit. A size of 48 gives
    // shift 4 and odd part 3.
    while ((item_size >> size_shift_ & 1u) == 0)
        ++size_shift_;
    size_inverse_ = OddInverse(item_size >> size_shift_);
    busy_count_ = 0;
    std::free(name_);
    name_ = static_cast<char*>(std::malloc(std::strlen(shown) + 1));
    // A failed name allocation does not fail Init; Name() then gives an empty text.
    if (name_)
        std::strcpy(name_, shown);
    free_head_ = nullptr;
    busy_head_ = 0;
    BuildFreeRing();
    return true;
}

// Links the items in address order, and does nothing while any item is busy. With 4 items of 16
// bytes, item 0 gets next 17 and prev 49, and item 3 gets next 1 and prev 33, which closes the
// circle.
void ItemList::BuildFreeRing()
{
    if (busy_count_ != 0 || area_ == nullptr)
        return;
    free_head_ = area_;
    for (uint32_t i = 0; i < item_count_; ++i)
    {
        uint8_t* item = area_ + static_cast<size_t>(i) * item_size_;
        WriteLink(item, NEXT, (i + 1) % item_count_ * item_size_ + 1);
        WriteLink(item, PREV, (i + item_count_ - 1) % item_count_ * item_size_ + 1);
        item[TAG] = TAG_FREE;
    }
    busy_head_ = 0;
}

uint8_t* ItemList::TakeChecked()
{
    if (area_ == nullptr || free_head_ == nullptr)
    {
        if (printer_)
            printer_->ScriptPrint("Attempt to get free item from NULL list.\n");
        return nullptr;
    }
    const uint32_t number = ReadLink(free_head_, NEXT);
    uint8_t* item = ItemAt(number);
    // A head that links to itself is the last free item left, which means the pool is exhausted.
    if (item == nullptr || item == free_head_)
    {
        Report("Out of items in list %s.\n");
        return nullptr;
    }
    const uint32_t prev = ReadLink(item, PREV);
    const uint32_t next = ReadLink(item, NEXT);
    WriteLink(ItemAt(prev), NEXT, next);
    WriteLink(ItemAt(next), PREV, prev);
    AppendBusy(item, number);
    return item;
}

// With A, B, C, D free, count 3 and first_back 1, items receives A, B, C and the free ring becomes
// D, B, C, A. A first_back equal to count keeps the order, as 0 does.
bool ItemList::CycleFirstFree(uint32_t count, uint32_t first_back, uint8_t** items, uint32_t skip)
{
    if (free_head_ == nullptr || first_back > count)
        return false;
    uint32_t links[MOST_CYCLED];
    if (count > MOST_CYCLED)
        return false;
    // The item the cycled ones follow: the head, or the last of the skipped ones.
    uint32_t before = FREE_HEAD_LINK;
    for (uint32_t s = 0; s < skip; ++s)
    {
        before = ReadLink(ItemAt(before), NEXT);
        if (before <= FREE_HEAD_LINK)
            return false;
    }
    // This walk only reads, so a ring that turns out too short is refused before any link has
    // changed.
    uint32_t link = ReadLink(ItemAt(before), NEXT);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (link <= FREE_HEAD_LINK)
            return false;
        links[i] = link;
        items[i] = area_ + (link - 1);
        link = ReadLink(items[i], NEXT);
    }
    if (count == 0)
        return true;
    // Every link here names an item. The items leave their place in the ring together and come back at
    // its end in their new order, linked to each other as coming back one by one would link them. The
    // ring's last item stays before them, unless they were its last items.
    const uint32_t last = link == FREE_HEAD_LINK ? before : ReadLink(free_head_, PREV);
    WriteLink(ItemAt(before), NEXT, link);
    WriteLink(ItemAt(link), PREV, before);
    uint32_t previous = last;
    for (uint32_t k = 0; k < count; ++k)
    {
        const uint32_t i = k + first_back < count ? k + first_back : k + first_back - count;
        WriteLink(area_ + (previous - 1), NEXT, links[i]);
        WriteLink(items[i], PREV, previous);
        previous = links[i];
    }
    WriteLink(area_ + (previous - 1), NEXT, FREE_HEAD_LINK);
    WriteLink(free_head_, PREV, previous);
    return true;
}

// A ring of exactly most items is accepted, since the walk meets the head again before the count
// is tested.
int64_t ItemList::FreeOrder(uint8_t** items, uint32_t most) const
{
    if (free_head_ == nullptr)
        return -1;
    uint32_t count = 0;
    for (uint32_t link = ReadLink(free_head_, NEXT); link != FREE_HEAD_LINK; ++count)
    {
        if (link == 0 || count == most || link - 1 >= area_bytes_)
            return -1;
        items[count] = area_ + (link - 1);
        link = ReadLink(items[count], NEXT);
    }
    return count;
}

// Tags are left alone, so the items must already be marked free, and the head must not be among
// them. A count of 0 leaves the head linked to itself.
void ItemList::RelinkFree(uint8_t* const* items, uint32_t count)
{
    uint32_t previous = FREE_HEAD_LINK;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint32_t link = LinkOf(items[i]);
        WriteLink(ItemAt(previous), NEXT, link);
        WriteLink(items[i], PREV, previous);
        previous = link;
    }
    WriteLink(ItemAt(previous), NEXT, FREE_HEAD_LINK);
    WriteLink(free_head_, PREV, previous);
}

bool ItemList::InsertBusy(uint8_t* item)
{
    if (item[TAG] != TAG_DETACHED)
    {
        if (printer_)
            printer_->ScriptPrint("FATAL ERROR! trying to insert to busy invalid item");
        return false;
    }
    if (!IsDetached(item))
    {
        Report("Attempt to insert not removed item in list: %s\n");
        return false;
    }
    AppendBusy(item, LinkOf(item));
    return true;
}

bool ItemList::RemoveBusy(uint8_t* item)
{
    if (item[TAG] != TAG_BUSY)
    {
        if (printer_)
            printer_->ScriptPrint("FATAL ERROR! trying to get from busy invalid item");
        return false;
    }
    const uint32_t next_number = ReadLink(item, NEXT);
    const uint32_t prev_number = ReadLink(item, PREV);
    uint8_t* next = ItemAt(next_number);
    if (next == nullptr || prev_number == 0)
    {
        Report("Attempt to remove item with NULL next/prev from list %s\n.");
        return false;
    }
    // A sole item leaves the ring empty. Otherwise the head moves on only when it is the item
    // being removed.
    if (next == item)
        busy_head_ = 0;
    else if (ItemAt(busy_head_) == item)
        busy_head_ = next_number;
    WriteLink(ItemAt(prev_number), NEXT, next_number);
    WriteLink(next, PREV, prev_number);
    // Zero links and the detached tag are what InsertBusy and InsertFree require, so they are set
    // only after the neighbours are joined.
    WriteLink(item, NEXT, 0);
    WriteLink(item, PREV, 0);
    item[TAG] = TAG_DETACHED;
    --busy_count_;
    return true;
}

// Leaves busy_count_ alone, because RemoveBusy has already lowered it.
bool ItemList::InsertFree(uint8_t* item)
{
    if (item[TAG] != TAG_DETACHED)
    {
        if (printer_)
            printer_->ScriptPrint("FATAL ERROR! trying to insert to free invalid item");
        return false;
    }
    if (!IsDetached(item) || free_head_ == nullptr)
    {
        Report("Attempt to insert not removed item in list: %s\n");
        return false;
    }
    LinkBeforeHead(free_head_, LinkOf(free_head_), item, LinkOf(item));
    item[TAG] = TAG_FREE;
    return true;
}

// An item given back twice fails the tag test in RemoveBusy, so it is not linked into the free
// ring again.
void ItemList::GiveChecked(uint8_t* item)
{
    if (RemoveBusy(item))
        InsertFree(item);
}

uint8_t* ItemList::FirstBusy() const
{
    return ItemAt(busy_head_);
}

// Items are appended just before the head, so the one preceding the head is the newest.
uint8_t* ItemList::LastBusy() const
{
    return busy_head_ ? Prev(ItemAt(busy_head_)) : nullptr;
}

// The ring is circular, so a walk must stop on meeting its first item again, not on null.
uint8_t* ItemList::NextInRing(const uint8_t* item) const
{
    return Next(item);
}

void ItemList::Reset()
{
    free_head_ = nullptr;
    busy_head_ = 0;
    // Must be zero before BuildFreeRing, which refuses to run while items count as busy. Pointers
    // still held to items now refer to free ones.
    busy_count_ = 0;
    if (area_ != nullptr)
        std::memset(area_, 0, static_cast<size_t>(item_size_) * item_count_);
    BuildFreeRing();
}

void ItemList::Release()
{
    // A static area belongs to whoever set it and is only forgotten here.
    if (mode_ == MODE_HEAP)
        platform::FreeLargeBlock(reinterpret_cast<char*>(area_));
    std::free(name_);
    name_ = nullptr;
    area_ = nullptr;
    area_bytes_ = 0;
    free_head_ = nullptr;
    busy_head_ = 0;
    item_size_ = 0;
    item_count_ = 0;
    size_shift_ = 0;
    size_inverse_ = 1;
    busy_count_ = 0;
    // With the mode static again, a second Release, such as the destructor's, frees no area.
    mode_ = MODE_STATIC;
}
