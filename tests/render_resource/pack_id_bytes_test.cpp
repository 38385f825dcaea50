#include "engine/render/resource/pack_id_bytes.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<int> Ids(const PackIdBytes& bytes)
{
    return std::vector<int>(bytes.begin(), bytes.end());
}

// The first ids live in the list itself and the rest on the heap: whatever the count, order, removal and
// copies behave as one list.
TEST(PackIdBytes, OneListOnEitherSideOfTheInlineRoom)
{
    for (int count : {1, 13, 14, 15, 40, 254})
    {
        SCOPED_TRACE(count);
        PackIdBytes bytes;
        std::vector<int> expected;
        for (int id = 0; id < count; ++id)
        {
            bytes.push_back(static_cast<uint8_t>(id * 3 % 251));
            expected.push_back(id * 3 % 251);
        }
        EXPECT_EQ(Ids(bytes), expected);

        PackIdBytes copy;
        copy.push_back(99);
        copy = bytes;
        EXPECT_EQ(Ids(copy), expected);

        bytes.erase(static_cast<size_t>(count - 1));
        bytes.erase(0);
        bytes.erase(static_cast<size_t>(count)); // not held: nothing
        std::vector<int> rest(expected.begin() + 1, expected.end() - (count > 1 ? 1 : 0));
        EXPECT_EQ(Ids(bytes), rest);
        EXPECT_EQ(Ids(copy), expected) << "a copy is its own list";

        // A small list copied over a large one shrinks it.
        PackIdBytes small;
        small.push_back(5);
        copy = small;
        EXPECT_EQ(Ids(copy), std::vector<int>{5});
    }
}

TEST(PackIdBytes, HoldsAtMostTheLargestCount)
{
    PackIdBytes bytes;
    for (int id = 0; id < 300; ++id)
        bytes.push_back(static_cast<uint8_t>(id % 250));
    EXPECT_EQ(bytes.size(), PackIdBytes::MAX_IDS);
    EXPECT_EQ(bytes[PackIdBytes::MAX_IDS - 1], (PackIdBytes::MAX_IDS - 1) % 250);
}

} // namespace
