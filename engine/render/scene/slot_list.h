#pragma once

// Members in numbered slots whose emptied slots are reused, the most recently emptied first. Scene nodes and
// the spatial graph number their members this way; a member's number is its slot index + 1. Holder is T* for
// a list that only observes its members (the spatial graph) or std::unique_ptr<T> for one that owns them (the
// scene manager): erasing an owned member's slot destroys it.

#include <cstddef>
#include <memory>
#include <vector>

template <class T, class Holder = T*> class SlotList
{
  public:
    // The slot index the item went into.
    int insert(Holder item)
    {
        if (!freeSlots_.empty())
        {
            const int slot = freeSlots_.back();
            freeSlots_.pop_back();
            slots_[slot] = std::move(item);
            return slot;
        }
        slots_.push_back(std::move(item));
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
        return slot >= 0 && static_cast<size_t>(slot) < slots_.size() ? pointerOf(slots_[slot]) : nullptr;
    }

    void reserve(size_t room) { slots_.reserve(room); }
    // Every slot in order, empty ones as null.
    const std::vector<Holder>& slots() const { return slots_; }

  private:
    static T* pointerOf(T* item) { return item; }
    static T* pointerOf(const std::unique_ptr<T>& item) { return item.get(); }

    std::vector<Holder> slots_;
    std::vector<int> freeSlots_;
};
