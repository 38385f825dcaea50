// The resource list's index by name hash against a plain list of the same pairs: any run of additions and
// removals, with hashes that share their table position and hashes filed for several slots, must leave the
// index giving exactly the pairs the list holds.

#include "engine/render/resource/resource_hash_index.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

namespace
{

std::vector<int> SlotsOf(const ResourceHashIndex& index, uint32_t hash)
{
    std::vector<int> slots;
    index.forEach(hash, [&](int slot) { slots.push_back(slot); });
    std::sort(slots.begin(), slots.end());
    return slots;
}

std::vector<int> SlotsOf(const std::vector<std::pair<uint32_t, int>>& pairs, uint32_t hash)
{
    std::vector<int> slots;
    for (const auto& pair : pairs)
        if (pair.first == hash)
            slots.push_back(pair.second);
    std::sort(slots.begin(), slots.end());
    return slots;
}

TEST(ResourceHashIndex, AgreesWithAPlainListThroughAdditionsAndRemovals)
{
    // Few distinct hashes for many slots: long runs of neighbouring pairs, equal hashes and growth.
    struct Case
    {
        const char* label;
        uint32_t distinctHashes;
        int operations;
    };
    const Case cases[] = {{"crowded", 7, 4000}, {"spread", 100000, 6000}, {"one hash", 1, 600}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.label);
        std::mt19937 random(1234);
        ResourceHashIndex index;
        std::vector<std::pair<uint32_t, int>> pairs;
        int nextSlot = 0;
        for (int op = 0; op < c.operations; ++op)
        {
            // Two additions for each removal, so that the table also grows.
            if (pairs.empty() || random() % 3 != 0)
            {
                const uint32_t hash = static_cast<uint32_t>(random() % c.distinctHashes) * 0x10000u;
                index.add(hash, nextSlot);
                pairs.emplace_back(hash, nextSlot++);
            }
            else
            {
                const size_t at = random() % pairs.size();
                index.remove(pairs[at].first, pairs[at].second);
                pairs.erase(pairs.begin() + static_cast<long>(at));
            }
            if (op % 97 == 0 || op + 1 == c.operations)
            {
                for (uint32_t h = 0; h < std::min(c.distinctHashes, 50u); ++h)
                    ASSERT_EQ(SlotsOf(index, h * 0x10000u), SlotsOf(pairs, h * 0x10000u)) << "after " << op;
            }
        }
        for (const auto& pair : pairs)
            ASSERT_EQ(SlotsOf(index, pair.first), SlotsOf(pairs, pair.first));
    }
}

// A look-up that finds nothing files its hash where the walk ended (addAt), and only there while the index is
// as the walk left it: a pair added or removed after the probe, or a growth, sends the filing through add.
TEST(ResourceHashIndex, AProbeFilesWhereAddWouldAndNotAfterAChange)
{
    std::mt19937 random(99);
    ResourceHashIndex index;
    std::vector<std::pair<uint32_t, int>> pairs;
    int nextSlot = 0;
    const uint32_t distinctHashes = 23; // crowded: runs of neighbours, and removals move pairs back
    for (int op = 0; op < 3000; ++op)
    {
        const uint32_t hash = static_cast<uint32_t>(random() % distinctHashes) * 0x10000u;
        const ResourceHashIndex::Probe at = index.probe(hash, [](int) {});
        // In between: nothing, another addition (which may also grow the table) or a removal.
        switch (random() % 3)
        {
        case 1:
        {
            const uint32_t other = static_cast<uint32_t>(random() % distinctHashes) * 0x10000u;
            index.add(other, nextSlot);
            pairs.emplace_back(other, nextSlot++);
            break;
        }
        case 2:
            if (!pairs.empty())
            {
                const size_t gone = random() % pairs.size();
                index.remove(pairs[gone].first, pairs[gone].second);
                pairs.erase(pairs.begin() + static_cast<long>(gone));
            }
            break;
        default:
            break;
        }
        index.addAt(at, hash, nextSlot);
        pairs.emplace_back(hash, nextSlot++);
        if (op % 53 == 0 || op + 1 == 3000)
        {
            for (uint32_t h = 0; h < distinctHashes; ++h)
                ASSERT_EQ(SlotsOf(index, h * 0x10000u), SlotsOf(pairs, h * 0x10000u)) << "after " << op;
        }
    }
}

TEST(ResourceHashIndex, RemovingWhatIsNotFiledChangesNothing)
{
    ResourceHashIndex index;
    index.remove(5, 1); // empty
    index.add(5, 1);
    index.add(5, 2);
    index.remove(5, 3); // hash filed, slot not
    index.remove(6, 1); // slot filed under another hash
    EXPECT_EQ(SlotsOf(index, 5), (std::vector<int>{1, 2}));
    EXPECT_TRUE(SlotsOf(index, 6).empty());
}

} // namespace
