/*
 * Runs two text helpers over tables: a search that ignores case and a UTF-8 to UTF-16 conversion
 * into a bounded target. The conversion is checked for its result code, the exact units written
 * and the units left alone. On failure the units converted so far stay, closed by a 0.
 */
#include "engine/host/base/text_helpers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

TEST(StrStrNoCase, FindsFirstMatchIgnoringCase)
{
    struct Case
    {
        const char* haystack;
        const char* needle;
        int offset; // -1: not found
    };
    // "aaab" with "AAB" fails at offset 0 on the third letter and must be tried again from 1. An
    // empty needle finds nothing, unlike strstr, which would return the haystack.
    const Case cases[] = {
        {"mypack01", "PACK", 2}, {"aaab", "AAB", 1}, {"Core.ERP", ".erp", 4}, {"abc", "abcd", -1},
        {"abc", "", -1},         {"", "a", -1},      {"x", "X", 0},           {"abab", "BA", 1},
    };
    for (const Case& c : cases)
    {
        const char* found = StrStrNoCase(c.haystack, c.needle);
        EXPECT_EQ(found == nullptr ? -1 : static_cast<int>(found - c.haystack), c.offset)
            << c.haystack << " / " << c.needle;
    }
    EXPECT_EQ(StrStrNoCase(nullptr, "a"), nullptr);
    EXPECT_EQ(StrStrNoCase("a", nullptr), nullptr);
}

TEST(Utf8ToUtf16, ResultsAndUnits)
{
    struct Case
    {
        const char* name;
        std::string source;
        size_t room; // units before the target end
        int lenient;
        int result;
        std::vector<uint16_t> units; // as written, the terminating 0 included
    };
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600
    // U+1F600 less 0x10000 is 0xF600, whose upper ten bits give 0xD800 + 0x3D and lower ten 0xDC00
    // + 0x200. Lenient mode writes one 0xFFFD for a whole bad sequence, not one per byte. A pair
    // that does not fit is left out entirely, so no lone half is written.
    const Case cases[] = {
        {"empty", "", 4, 0, UTF8_OK, {0}},
        {"ascii", "Ab", 4, 0, UTF8_OK, {'A', 'b', 0}},
        {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", 4, 0, UTF8_OK, {0xE9, 0x20AC, 0}},
        {"pair", emoji, 4, 0, UTF8_OK, {0xD83D, 0xDE00, 0}},
        {"cut three-byte form", "A\xE2\x82", 4, 0, UTF8_SOURCE_EXHAUSTED, {'A', 0}},
        {"cut lead alone", "A\xC3", 4, 0, UTF8_SOURCE_EXHAUSTED, {'A', 0}},
        {"surrogate strict", "A\xED\xA0\x80", 4, 0, UTF8_SOURCE_ILLEGAL, {'A', 0}},
        {"surrogate lenient", "\xED\xA0\x80", 4, 1, UTF8_OK, {0xFFFD, 0}},
        {"above range strict", "\xF4\x90\x80\x80", 4, 0, UTF8_SOURCE_ILLEGAL, {0}},
        {"above range lenient", "\xF4\x90\x80\x80", 4, 1, UTF8_OK, {0xFFFD, 0}},
        {"five-byte form lenient", "\xF8\x88\x80\x80\x80", 4, 1, UTF8_OK, {0xFFFD, 0}},
        {"full target", "ABC", 2, 0, UTF8_TARGET_EXHAUSTED, {'A', 'B', 0}},
        {"exact fit", "AB", 2, 0, UTF8_OK, {'A', 'B', 0}},
        {"no room for pair", "A" + emoji, 2, 0, UTF8_TARGET_EXHAUSTED, {'A', 0}},
        {"no room at all", "A", 0, 0, UTF8_TARGET_EXHAUSTED, {0}},
    };
    for (const Case& c : cases)
    {
        // One unit beyond the target end for the terminator, then guards that must stay untouched.
        std::vector<uint16_t> target(c.room + 3, 0xAAAA);
        // The end passed excludes the terminator's unit: with room 0 the closing 0 still lands at
        // index 0.
        const int result = Utf8ToUtf16(c.source.data(), c.source.data() + c.source.size(), target.data(),
                                       target.data() + c.room, c.lenient);
        EXPECT_EQ(result, c.result) << c.name;
        const std::vector<uint16_t> written(target.begin(), target.begin() + c.units.size());
        EXPECT_EQ(written, c.units) << c.name;
        for (size_t i = c.units.size(); i < target.size(); ++i)
            EXPECT_EQ(target[i], 0xAAAA) << c.name << " unit " << i;
    }
}

} // namespace
