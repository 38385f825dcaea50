/*
 * Pins down EngineString's buffer rule from outside: a text of n bytes gets a buffer of n + 1
 * bytes, but never under 5, and null counts as the empty text. The tests read this back through
 * CStr, Length and Capacity after construction, assignment, Reserve and Format. Exact capacities
 * are compared, so a change to growth or rounding shows up here even when the text stays right.
 */
#include "engine/host/base/engine_string.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

TEST(EngineString, EmptyFormsHoldAFreshFiveByteBuffer)
{
    const EngineString made_default;
    const EngineString from_null(nullptr);
    const EngineString from_empty("");
    // Pointers, because a list of the objects themselves would hold copies and check the copy
    // constructor's result instead.
    for (const EngineString* s : {&made_default, &from_null, &from_empty})
    {
        ASSERT_NE(s->CStr(), nullptr);
        EXPECT_STREQ(s->CStr(), "");
        EXPECT_EQ(s->Length(), 0u);
        EXPECT_EQ(s->Capacity(), 5u);
    }

    EngineString held("some text");
    held.Assign("");
    EXPECT_STREQ(held.CStr(), "");
    EXPECT_EQ(held.Capacity(), 5u);
    held.Assign("again");
    held.Assign(nullptr);
    EXPECT_STREQ(held.CStr(), "");
    EXPECT_EQ(held.Capacity(), 5u);
}

TEST(EngineString, AssignmentAllocatesExactly)
{
    struct Case
    {
        const char* text;
        size_t capacity;
    };
    const Case cases[] = {{"a", 5}, {"abcd", 5}, {"abcde", 6}, {"a longer piece of text", 23}};
    EngineString s;
    for (const Case& c : cases)
    {
        // The one string is reused, so each capacity must come from the new text alone: "abcd"
        // needs 4 + 1 = 5, "abcde" 5 + 1 = 6.
        s = c.text;
        EXPECT_STREQ(s.CStr(), c.text);
        EXPECT_EQ(s.Length(), std::string(c.text).size());
        EXPECT_EQ(s.Capacity(), c.capacity) << c.text;
    }
    // Reserve drops the 22-byte text and can shrink the buffer: 0 gives the least size of 5, 10
    // gives 10 + 1.
    s.Reserve(0);
    EXPECT_EQ(s.Capacity(), 5u);
    s.Reserve(10);
    EXPECT_EQ(s.Capacity(), 11u);
    EXPECT_STREQ(s.CStr(), "");
}

TEST(EngineString, AssignFromInsideOwnBufferCopiesBeforeFreeing)
{
    EngineString s("packs\\Loading.eim");
    // The source lies in the buffer being replaced: 18 bytes give way to 12, so freeing first
    // would leave the copy reading freed memory.
    s.Assign(s.CStr() + 6);
    EXPECT_STREQ(s.CStr(), "Loading.eim");
    EXPECT_EQ(s.Capacity(), 12u);

    const char* own = s.CStr();
    s.Assign(own);
    EXPECT_EQ(s.CStr(), own);
    EXPECT_STREQ(s.CStr(), "Loading.eim");

    const EngineString& same = s;
    s = same;
    EXPECT_STREQ(s.CStr(), "Loading.eim");
}

TEST(EngineString, CopiesAreDeep)
{
    EngineString original("name");
    EngineString copy(original);
    EngineString assigned;
    assigned = original;
    EXPECT_NE(copy.CStr(), original.CStr());
    EXPECT_NE(assigned.CStr(), original.CStr());
    original.Data()[0] = 'N';
    EXPECT_STREQ(copy.CStr(), "name");
    EXPECT_STREQ(assigned.CStr(), "name");
}

TEST(EngineString, ComparesByteWiseWithNullAsEmpty)
{
    const EngineString text("Root");
    const EngineString empty;
    EXPECT_TRUE(text == "Root");
    EXPECT_TRUE(text != "root");
    EXPECT_TRUE(text != "Roo");
    EXPECT_TRUE(text != nullptr);
    EXPECT_TRUE(empty == nullptr);
    EXPECT_TRUE(empty == "");
    EXPECT_TRUE(text == EngineString("Root"));
    EXPECT_TRUE(text != empty);
}

TEST(EngineString, FormatCutsAt1023Bytes)
{
    EXPECT_STREQ(EngineString::Format("%s_%02d%02d", "Save", 3, 7).CStr(), "Save_0307");

    const std::string long_text(2000, 'x');
    const EngineString cut = EngineString::Format("%s", long_text.c_str());
    EXPECT_EQ(cut.Length(), 1023u);
    EXPECT_EQ(cut.Capacity(), 1024u);

    const std::string exact(1023, 'y');
    EXPECT_EQ(EngineString::Format("%s", exact.c_str()).Length(), 1023u);

    // Through a pointer, so the compiler's format check lets the null format through.
    EngineString (*format)(const char*, ...) = &EngineString::Format;
    EXPECT_STREQ(format(nullptr).CStr(), "");
}

TEST(EngineString, FromIdWritesSignedDecimal)
{
    EXPECT_STREQ(EngineString::FromId(42).CStr(), "@42");
    // The unsigned id is written as a signed 32-bit number, so all bits set reads as -1.
    EXPECT_STREQ(EngineString::FromId(0xFFFFFFFFu).CStr(), "@-1");
    EXPECT_STREQ(MakeIdName(-5).CStr(), "@-5");
    EXPECT_STREQ(MakeIdName(0).CStr(), "@0");
}

} // namespace
