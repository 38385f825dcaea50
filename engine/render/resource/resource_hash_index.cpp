#include "engine/render/resource/resource_hash_index.h"

namespace
{
const size_t kFirstRoom = 256;
}

void ResourceHashIndex::grow(size_t pairs)
{
    std::vector<Pair> old;
    old.swap(pairs_);
    size_t room = old.empty() ? kFirstRoom : old.size() * 2;
    while (room < pairs * 2)
        room *= 2;
    pairs_.assign(room, Pair{0, -1});
    mask_ = room - 1;
    shift_ = 32;
    for (size_t r = room; r > 1; r >>= 1)
        --shift_;
    count_ = 0;
    ++version_;
    for (const Pair& pair : old)
        if (pair.slot >= 0)
            add(pair.hash, pair.slot);
}

void ResourceHashIndex::reserve(size_t count)
{
    // Kept at most half full.
    if ((count_ + count) * 2 > pairs_.size())
        grow(count_ + count);
}

void ResourceHashIndex::add(uint32_t hash, int slot)
{
    if ((count_ + 1) * 2 > pairs_.size())
        grow();
    size_t i = home(hash);
    while (pairs_[i].slot >= 0)
        i = (i + 1) & mask_;
    pairs_[i] = Pair{hash, slot};
    ++count_;
    ++version_;
}

void ResourceHashIndex::remove(uint32_t hash, int slot)
{
    if (count_ == 0)
        return;
    size_t i = home(hash);
    while (pairs_[i].slot >= 0 && !(pairs_[i].hash == hash && pairs_[i].slot == slot))
        i = (i + 1) & mask_;
    if (pairs_[i].slot < 0)
        return;
    // Pairs after the hole that would no longer be reached from their home move back into it, so that no
    // marker of removed pairs is needed and look-ups stop at the first free pair.
    size_t hole = i;
    for (size_t j = (hole + 1) & mask_; pairs_[j].slot >= 0; j = (j + 1) & mask_)
    {
        const size_t want = home(pairs_[j].hash);
        // Whether want lies cyclically in (hole, j]: then the pair is still reached and stays.
        const bool reached = hole <= j ? (hole < want && want <= j) : (hole < want || want <= j);
        if (!reached)
        {
            pairs_[hole] = pairs_[j];
            hole = j;
        }
    }
    pairs_[hole] = Pair{0, -1};
    --count_;
    ++version_;
}
