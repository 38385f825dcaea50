/*
 * Serves equal-sized items out of one memory area by relinking them between a circular free ring
 * and a circular busy ring. Init prepares the area and links every item into the free ring; Take
 * moves one item straight to the busy ring, and Give brings it back through a detached state in
 * between. The tag byte in an item's header records which state it is in, and the insert and
 * remove calls refuse an item with the wrong tag. The free ring's head stays on the area's first
 * item and is never handed out, so a list of n items serves at most n - 1 at a time.
 */
#include "engine/script/item_list.h"

#include "engine/script/script_printer.h"
#include "platform/large_block.h"

#include <cstdlib>
#include <cstring>

namespace
{
uint32_t ReadLink(const uint8_t* item, int offset)
{
    // Copied bytewise because an item size need not be a multiple of 4, so a link may lie at an
    // unaligned address.
    uint32_t value;
    std::memcpy(&value, item + offset, sizeof(value));
    return value;
}

void WriteLink(uint8_t* item, int offset, uint32_t value)
{
    std::memcpy(item + offset, &value, sizeof(value));
}

// The inverse of an odd number modulo 2^64: each Newton step doubles the correct low bits, and the odd
// number is its own inverse to 3 bits, so five steps reach 96.
uint64_t OddInverse(uint64_t odd)
{
    uint64_t inverse = odd;
    for (int step = 0; step < 5; ++step)
        inverse *= 2 - odd * inverse;
    return inverse;
}

// Byte offsets into the item header; TagOf in the header file reads the tag at the same offset 8.
const int NEXT = 0;
const int PREV = 4;
const int TAG = 8;
} // namespace

uint8_t* ItemList::Next(const uint8_t* item) const
{
    return ItemAt(ReadLink(item, NEXT));
}

uint8_t* ItemList::Prev(const uint8_t* item) const
{
    return ItemAt(ReadLink(item, PREV));
}

void ItemList::SetNext(uint8_t* item, const uint8_t* next)
{
    WriteLink(item, NEXT, NumberOf(next));
}

void ItemList::SetPrev(uint8_t* item, const uint8_t* prev)
{
    WriteLink(item, PREV, NumberOf(prev));
}

// Zero is no item's number, so two zero links can't be mistaken for membership in a ring, where
// even a lone item links to itself.
bool ItemList::IsDetached(const uint8_t* item) const
{
    return ReadLink(item, NEXT) == 0 && ReadLink(item, PREV) == 0;
}

// The message must hold exactly one %s, which receives the list's name.
void ItemList::Report(const char* message) const
{
    if (printer_ != nullptr)
        printer_->ScriptPrint(message, Name());
}

bool ItemList::Init(int mode, const char* name, uint32_t item_size, uint32_t item_count, ScriptPrinter* printer)
{
    printer_ = printer;
    const char* shown = name ? name : "";
    if (item_size < HEADER_SIZE || item_count == 0)
    {
        if (printer_)
            printer_->ScriptPrint("Out of memory allocating dynamic list: %s\n", shown);
        return false;
    }
    // Widened before multiplying, so that the product is not cut to 32 bits where size_t is wider.
    const size_t bytes = static_cast<size_t>(item_size) * item_count;
    if (mode == MODE_HEAP)
    {
        // On large pages where the system has them: the free ring hands blocks out in the order they came
        // back, so consecutive takes land a whole pool apart, and on ordinary pages each one cost a page-table
        // walk. The area is cleared here, once, as the static one is below.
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
    // A static area must span all of these bytes, and whatever it held before is lost.
    std::memset(area_, 0, bytes);
    mode_ = mode;
    item_size_ = item_size;
    item_count_ = item_count;
    size_shift_ = 0;
    // Ends because the size was checked to be at least HEADER_SIZE and so has a bit set. A size of
    // 24 gives shift 3 and odd part 3.
    while ((item_size >> size_shift_ & 1u) == 0)
        ++size_shift_;
    size_inverse_ = OddInverse(item_size >> size_shift_);
    busy_count_ = 0;
    std::free(name_);
    name_ = static_cast<char*>(std::malloc(std::strlen(shown) + 1));
    if (name_)
        std::strcpy(name_, shown);
    free_head_ = nullptr;
    busy_head_ = nullptr;
    // Needs the item size and count set and the busy count at 0, or it would link nothing.
    BuildFreeRing();
    return true;
}

void ItemList::BuildFreeRing()
{
    if (busy_count_ != 0 || area_ == nullptr)
        return;
    free_head_ = area_;
    for (uint32_t i = 0; i < item_count_; ++i)
    {
        uint8_t* item = ItemAt(i + 1);
        // Links are numbers counted from 1 and wrap at the ends: with 4 items, item 1 gets next 2
        // and prev 4, and item 4 gets next 1 and prev 3.
        WriteLink(item, NEXT, (i + 1) % item_count_ + 1);
        WriteLink(item, PREV, (i + item_count_ - 1) % item_count_ + 1);
        item[TAG] = TAG_FREE;
    }
    busy_head_ = nullptr;
}

uint8_t* ItemList::Take()
{
    if (area_ == nullptr || free_head_ == nullptr)
    {
        if (printer_)
            printer_->ScriptPrint("Attempt to get free item from NULL list.\n");
        return nullptr;
    }
    uint8_t* item = Next(free_head_);
    // The head following itself means only the anchor is left. A list of 4 hands out items 2, 3
    // and 4, then fails here until one is given back.
    if (item == nullptr || item == free_head_)
    {
        Report("Out of items in list %s.\n");
        return nullptr;
    }
    // Unlink from the free ring.
    uint8_t* prev = Prev(item);
    // With one item besides the head, prev and next are both the head, which then links to itself
    // again. The head never leaves, so free_head_ needs no update.
    uint8_t* next = Next(item);
    SetNext(prev, next);
    SetPrev(next, prev);
    // Detached here, so the busy ring takes it without InsertBusy's checks.
    LinkBusy(item);
    return item;
}

// Placing an item before the head of a circular ring makes it the last one. The old last item must
// be read first, since the final write replaces the head's prev link.
void ItemList::LinkBefore(uint8_t* item, uint8_t* head)
{
    uint8_t* last = Prev(head);
    SetNext(last, item);
    SetPrev(item, last);
    SetNext(item, head);
    SetPrev(head, item);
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
    LinkBusy(item);
    return true;
}

void ItemList::LinkBusy(uint8_t* item)
{
    if (busy_head_ == nullptr)
    {
        busy_head_ = item;
        SetNext(item, item);
        SetPrev(item, item);
    }
    else
    {
        LinkBefore(item, busy_head_);
    }
    ++busy_count_;
    item[TAG] = TAG_BUSY;
}

bool ItemList::RemoveBusy(uint8_t* item)
{
    if (item[TAG] != TAG_BUSY)
    {
        if (printer_)
            printer_->ScriptPrint("FATAL ERROR! trying to get from busy invalid item");
        return false;
    }
    uint8_t* next = Next(item);
    uint8_t* prev = Prev(item);
    if (next == nullptr || prev == nullptr)
    {
        Report("Attempt to remove item with NULL next/prev from list %s\n.");
        return false;
    }
    // The head moves on to the next oldest item, or to null when this was the only one.
    if (next == item)
        busy_head_ = nullptr;
    else if (item == busy_head_)
        busy_head_ = next;
    SetNext(prev, next);
    SetPrev(next, prev);
    // Cleared only after the neighbours are joined: a lone item is its own neighbour, so the two
    // writes above would otherwise set its links again and the insert calls would reject it.
    WriteLink(item, NEXT, 0);
    WriteLink(item, PREV, 0);
    item[TAG] = TAG_DETACHED;
    --busy_count_;
    return true;
}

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
    // Goes in behind all other free items, so it is the last of them to be taken again.
    LinkBefore(item, free_head_);
    item[TAG] = TAG_FREE;
    return true;
}

void ItemList::Give(uint8_t* item)
{
    // A second Give of the same item finds the tag TAG_FREE, so RemoveBusy refuses it and the free
    // ring stays as it is.
    if (RemoveBusy(item))
        InsertFree(item);
}

uint8_t* ItemList::FirstBusy() const
{
    return busy_head_;
}

uint8_t* ItemList::LastBusy() const
{
    return busy_head_ ? Prev(busy_head_) : nullptr;
}

uint8_t* ItemList::NextInRing(const uint8_t* item) const
{
    return Next(item);
}

// Takes back every item at once and zeroes its data, so item pointers obtained earlier no longer
// stand for busy items.
void ItemList::Reset()
{
    free_head_ = nullptr;
    busy_head_ = nullptr;
    busy_count_ = 0;
    if (area_ != nullptr)
        std::memset(area_, 0, static_cast<size_t>(item_size_) * item_count_);
    BuildFreeRing();
}

void ItemList::Release()
{
    // Only a heap area is freed; a static one is merely forgotten and must be set again before
    // another static Init.
    if (mode_ == MODE_HEAP)
        platform::FreeLargeBlock(reinterpret_cast<char*>(area_));
    std::free(name_);
    name_ = nullptr;
    area_ = nullptr;
    free_head_ = nullptr;
    busy_head_ = nullptr;
    item_size_ = 0;
    item_count_ = 0;
    size_shift_ = 0;
    size_inverse_ = 1;
    busy_count_ = 0;
    // Back to static mode, so a repeated Release, such as the destructor's, frees no area twice.
    mode_ = MODE_STATIC;
}

bool ItemList::ContainsAddress(const void* data) const
{
    const uint8_t* p = static_cast<const uint8_t*>(data);
    return area_ != nullptr && p >= area_ && p < area_ + static_cast<size_t>(item_size_) * item_count_;
}

uint8_t* ItemList::ItemOfData(const void* data) const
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
    // With size 24, data at offset 60 gives start 48, and 6 times the inverse of 3 is index 2.
    // Start 8 passes the low-bit test, but 1 times that inverse is a huge number, far above any
    // item count, so it is rejected.
    if ((start & low_bits) != 0 || (start >> size_shift_) * size_inverse_ >= item_count_)
        return nullptr;
    return area_ + start;
}
