#pragma once

// An open-addressed index of names by their NameKey: a slot holds an item's index + 1, 0 an empty slot. The
// first of equal names is the one entered, so a look-up finds what a scan in order would. The slot count is
// a power of two (mask + 1) and the index is kept at most half full, so every probe ends at an empty slot.

#include "engine/world/name_key.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

struct IndexedName
{
    uint32_t key;
    size_t length;
    const char* text;
};

inline bool SameIndexedName(const IndexedName& a, uint32_t key, size_t length, const char* text)
{
    return a.key == key && a.length == length && (length == 0 || std::memcmp(a.text, text, length) == 0);
}

// The slot value (item index + 1) of the entered item named name, 0 for none; name_of(item) gives an
// entered item's IndexedName.
template <typename Slot, typename NameOf>
uint32_t FindIndexedName(const Slot* slots, size_t mask, const char* name, NameOf name_of)
{
    size_t length = 0;
    const uint32_t key = NameKey(name, &length);
    for (size_t probe = key & mask;; probe = (probe + 1) & mask)
    {
        const uint32_t entry = slots[probe];
        if (entry == 0 || SameIndexedName(name_of(entry - 1), key, length, name))
        {
            return entry;
        }
    }
}

// Enters item unless an earlier item has its name (which a look-up then keeps finding); true when entered.
template <typename Slot, typename NameOf>
bool EnterIndexedName(Slot* slots, size_t mask, uint32_t item, NameOf name_of)
{
    const IndexedName added = name_of(item);
    for (size_t probe = added.key & mask;; probe = (probe + 1) & mask)
    {
        const uint32_t entry = slots[probe];
        if (entry == 0)
        {
            slots[probe] = static_cast<Slot>(item + 1);
            return true;
        }
        if (SameIndexedName(name_of(entry - 1), added.key, added.length, added.text))
        {
            return false;
        }
    }
}
