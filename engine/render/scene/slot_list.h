#pragma once

// Pointers in numbered slots whose emptied slots are reused, the most recently emptied first. Scene nodes and
// the spatial graph number their members this way; a member's number is its slot index + 1.

#include <cstddef>
#include <vector>

template <class T> class SlotList
{
  public:
    // The slot index the item went into.
    int insert(T* item)
    {
        if (!freeSlots_.empty())
        {
            const int slot = freeSlots_.back();
            freeSlots_.pop_back();
            slots_[slot] = item;
            return slot;
        }
        slots_.push_back(item);
        return static_cast<int>(slots_.size()) - 1;
    }

    void erase(int slot)
    {
        slots_[slot] = nullptr;
        freeSlots_.push_back(slot);
    }

    // Null for an index outside the list or an empty slot.
    T* at(int slot) const
    {
        return slot >= 0 && static_cast<size_t>(slot) < slots_.size() ? slots_[slot] : nullptr;
    }

    void reserve(size_t room) { slots_.reserve(room); }
    // Every slot in order, empty ones as null.
    const std::vector<T*>& slots() const { return slots_; }

  private:
    std::vector<T*> slots_;
    std::vector<int> freeSlots_;
};
