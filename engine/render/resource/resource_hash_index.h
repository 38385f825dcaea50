#pragma once

// The resource list's slots by name hash: one flat table of (hash, slot) pairs with linear probing, kept at
// most half full, so that a look-up reads one or two neighbouring pairs instead of following a node of its
// own per resource. A hash may file several slots (equal names of other types, or names that collide); the
// table gives them all and the caller picks.

#include <cstddef>
#include <cstdint>
#include <vector>

class ResourceHashIndex
{
  public:
    void add(uint32_t hash, int slot);
    // Room for count more pairs without growing.
    void reserve(size_t count);
    // Removes the pair if it is filed; nothing otherwise.
    void remove(uint32_t hash, int slot);

    // Starts loading the pairs where a look-up of hash begins.
    void prefetch(uint32_t hash) const
    {
        if (!pairs_.empty())
            __builtin_prefetch(&pairs_[home(hash)]);
    }

    // Where a look-up of a hash ended: the free pair that add would take for it, as long as the index has
    // not changed since.
    struct Probe
    {
        size_t position = 0;
        uint64_t version = UINT64_MAX;
    };

    // Calls visit(slot) for every slot filed under hash, in no particular order.
    template <typename Visit> void forEach(uint32_t hash, Visit visit) const { probe(hash, visit); }
    // forEach, telling where the walk ended, so that a look-up that finds nothing can file the hash without
    // walking the same pairs again (addAt).
    template <typename Visit> Probe probe(uint32_t hash, Visit visit) const
    {
        if (pairs_.empty())
            return Probe();
        for (size_t i = home(hash);; i = (i + 1) & mask_)
        {
            const Pair& pair = pairs_[i];
            if (pair.slot < 0)
                return Probe{i, version_};
            if (pair.hash == hash)
                visit(pair.slot);
        }
    }
    // add, at the pair where probe of the same hash ended when nothing has changed since and there is room
    // without growing; otherwise add as ever.
    void addAt(const Probe& at, uint32_t hash, int slot)
    {
        if (at.version != version_ || (count_ + 1) * 2 > pairs_.size())
            return add(hash, slot);
        pairs_[at.position] = Pair{hash, slot};
        ++count_;
        ++version_;
    }

  private:
    struct Pair
    {
        uint32_t hash;
        int32_t slot; // -1: free
    };

    // Fibonacci hashing spreads names whose hashes share their low bits.
    size_t home(uint32_t hash) const { return static_cast<size_t>((hash * 2654435769u) >> shift_) & mask_; }
    // Doubles the table, or more until it has room for at least pairs pairs.
    void grow(size_t pairs = 0);

    std::vector<Pair> pairs_;
    size_t count_ = 0;
    // Counts every change, so that a probe taken before one is not used after it.
    uint64_t version_ = 0;
    size_t mask_ = 0;
    unsigned shift_ = 32;
};
