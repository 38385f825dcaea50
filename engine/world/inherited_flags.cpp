// The table of what is known of the entities' inherited flags, by slot.

#include "engine/world/inherited_flags.h"

void InheritedFlagTable::Enter(uint32_t slot)
{
    if (slot == 0)
    {
        return;
    }
    if (slot >= entries_.size())
    {
        // The entity table grows by whole blocks of slots; so does this.
        entries_.resize(slot + 256);
    }
    entries_[slot] = Entry{{0, 0, 0}, 0, (1u << INHERITED_KIND_COUNT) - 1};
}

bool InheritedFlagTable::Find(uint32_t slot, int kind, bool& value) const
{
    if (slot == 0 || slot >= entries_.size() || entries_[slot].known[kind] != generations_[kind])
    {
        return false;
    }
    value = (entries_[slot].values >> kind & 1u) != 0;
    return true;
}

void InheritedFlagTable::Keep(uint32_t slot, int kind, bool value)
{
    if (slot == 0 || slot >= entries_.size())
    {
        return;
    }
    Entry& entry = entries_[slot];
    entry.known[kind] = generations_[kind];
    entry.values = static_cast<uint8_t>(value ? entry.values | 1u << kind : entry.values & ~(1u << kind));
}

void InheritedFlagTable::Forget(uint32_t slot, int kind)
{
    if (slot != 0 && slot < entries_.size())
    {
        entries_[slot].known[kind] = 0;
    }
}

void InheritedFlagTable::ForgetAllBut(int kind, uint32_t kept_slot)
{
    bool kept = false;
    const bool known = Find(kept_slot, kind, kept);
    if (++generations_[kind] == 0)
    {
        // After four thousand million changes a generation comes round again: no entry may still carry it.
        for (Entry& entry : entries_)
        {
            entry.known[kind] = 0;
        }
        generations_[kind] = 1;
    }
    if (known)
    {
        Keep(kept_slot, kind, kept);
    }
}

bool InheritedFlagTable::IsClearBelow(uint32_t slot, int kind) const
{
    return slot != 0 && slot < entries_.size() && (entries_[slot].clear_below >> kind & 1u) != 0;
}

void InheritedFlagTable::SetClearBelow(uint32_t slot, int kind, bool clear)
{
    if (slot == 0 || slot >= entries_.size())
    {
        return;
    }
    Entry& entry = entries_[slot];
    entry.clear_below =
        static_cast<uint8_t>(clear ? entry.clear_below | 1u << kind : entry.clear_below & ~(1u << kind));
}
