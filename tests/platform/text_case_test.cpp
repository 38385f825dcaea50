#include "platform/text_case.h"

#include <gtest/gtest.h>

namespace
{

TEST(EqualsIgnoringAsciiCase, FoldsOnlyAsciiLettersAndComparesWholeTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // A prefix is not the text; '@' '[' '`' '{' border the letter ranges and a fold by bit 0x20 would take
    // them for each other's case; bytes above 127 compare as they are.
    const Case cases[] = {
        {"True", "true", true},          {"CLAMP", "clamp", true},       {"", "", true},
        {"true", "tru", false},          {"ebr", "EBR ", false},         {"@[", "`{", false},
        {"\xC3\x89", "\xC3\xA9", false}, {"\xC3\x89", "\xC3\x89", true},
    };
    for (const Case& c : cases)
    {
        EXPECT_EQ(platform::EqualsIgnoringAsciiCase(c.a, c.b), c.equal) << c.a << " / " << c.b;
        EXPECT_EQ(platform::EqualsIgnoringAsciiCase(c.b, c.a), c.equal) << c.b << " / " << c.a;
    }
}

TEST(EqualsIgnoringAsciiCase, NullEqualsOnlyNull)
{
    EXPECT_TRUE(platform::EqualsIgnoringAsciiCase(nullptr, nullptr));
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase(nullptr, ""));
    EXPECT_FALSE(platform::EqualsIgnoringAsciiCase("true", nullptr));
}

} // namespace
