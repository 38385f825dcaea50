#pragma once

// Index lists of the evaluation stack kept off the script memory pool: every indexed variable access makes
// one and gives it back a few instructions later, and a pool block for two bytes per index cost more than
// the access itself. Lists of up to MOST_INDEXES indexes take a slot here; a longer list, or one made while
// every slot is held, is a script-memory block as before, so nothing a script can write is refused here.

#include <cstddef>
#include <cstdint>

class IndexLists
{
  public:
    // The world resolves at most 16 indexes in one run; scripts address locals with at most two.
    static constexpr int MOST_INDEXES = 16;
    static constexpr int SLOTS = 512;

    IndexLists()
    {
        for (int i = 0; i < SLOTS; ++i)
            free_[i] = static_cast<uint16_t>(SLOTS - 1 - i);
        free_count_ = SLOTS;
    }

    // A slot for count indexes, or null when the list must come from elsewhere.
    uint16_t* Take(int32_t count)
    {
        if (count > MOST_INDEXES || free_count_ == 0)
            return nullptr;
        const uint16_t slot = free_[--free_count_];
        held_[slot] = true;
        return slots_[slot];
    }
    // True when the list was a slot here (it is free again); a slot given back twice is taken back once.
    bool Give(const uint16_t* list)
    {
        const uintptr_t first = reinterpret_cast<uintptr_t>(&slots_[0][0]);
        const uintptr_t at = reinterpret_cast<uintptr_t>(list);
        if (at < first || at >= first + sizeof(slots_))
            return false;
        const uint16_t slot = static_cast<uint16_t>((at - first) / sizeof(slots_[0]));
        if (held_[slot])
        {
            held_[slot] = false;
            free_[free_count_++] = slot;
        }
        return true;
    }

  private:
    uint16_t slots_[SLOTS][MOST_INDEXES] = {};
    uint16_t free_[SLOTS] = {};
    bool held_[SLOTS] = {};
    int free_count_ = 0;
};
