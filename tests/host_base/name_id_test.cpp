#include "engine/host/base/name_id.h"

#include <gtest/gtest.h>

namespace
{

// Expected ids worked out from the hash rule by hand, independently of the code under test; the pairs that
// share an id show the rule's fold: only bytes below 'Z' move up by 32.
TEST(HashName, MatchesTheStoredIdRule)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"a", 0xCA2E9442u},           {"A", 0xCA2E9442u},        {"abc", 0xED131F5Bu},
        {"ABC", 0xED131F5Bu},         {"RootNode", 0xB7458BFEu}, {"rootnode", 0xB7458BFEu},
        {"Loading.eim", 0xFD0DCB44u}, {"Z", 0x6E30DC48u},    // 'Z' is not folded ...
        {"z", 0xB6606C9Eu},                                  // ... so it differs from 'z'
        {"a?b", 0x0050BBDAu},                                // '?' (63) enters as 95, the same as '_'
        {"a_b", 0x0050BBDAu},         {"a:b", 0x5C9AF599u},  // ':' (58) enters as 90, the same as 'Z'
        {"aZb", 0x5C9AF599u},         {"\xE9", 0x7D4B7A55u}, // bytes above 127 enter unchanged
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashName(c.name), c.id) << c.name;
}

TEST(HashName, AtFormsGiveTheNumber)
{
    struct Case
    {
        const char* name;
        uint32_t id;
    };
    const Case cases[] = {
        {"@42", 42u},
        {"@0", 0u},
        {"@-1", 0xFFFFFFFFu},
        {"@-5", 0xFFFFFFFBu},
        {"@+7", 7u},
        {"@12abc", 12u},
        {"@abc", 0u},
        {"@", 0u},
        {"@4294967295", 0xFFFFFFFFu},
        {"@4294967297", 1u},                              // beyond 32 bits: the low 32 bits
        {"@99999999999", 1215752191u},                    // 99999999999 mod 2^32
        {"@123456789012345678901234567890", 1312754386u}, // far beyond 64 bits, still no overflow
    };
    for (const Case& c : cases)
        EXPECT_EQ(HashName(c.name), c.id) << c.name;
}

TEST(HashName, EmptyNamesAndRoundTrip)
{
    EXPECT_EQ(HashName(static_cast<const char*>(nullptr)), 0u);
    EXPECT_EQ(HashName(""), 0u);
    EXPECT_EQ(HashName(EngineString()), 0u);
    EXPECT_EQ(HashName(EngineString("RootNode")), 0xB7458BFEu);
    for (int32_t id : {1, 42, -1, 2147483647, -2147483647 - 1})
        EXPECT_EQ(HashName(MakeIdName(id)), static_cast<uint32_t>(id)) << id;
}

TEST(IdName, StartsEmpty)
{
    const IdName entry;
    EXPECT_EQ(entry.id, 0u);
    EXPECT_TRUE(entry.name == "");
}

} // namespace
