#include "engine/render/resource/resource_name.h"

#include "engine/render/resource/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Short names live in the name itself (copied as two blocks of 4, 8, 16 or 32 bytes) and long ones on the
// heap; on either side of each line a name reads, compares, copies and is assigned from its own bytes like
// the standard string.
TEST(ResourceName, ReadsLikeAStringOnEitherSideOfTheInlineRoom)
{
    for (size_t length : {0, 1, 15, 31, 32, 33, 63, 64, 65, 200})
    {
        SCOPED_TRACE(length);
        std::string text;
        for (size_t i = 0; i < length; ++i)
            text += static_cast<char>('a' + i % 26);
        if (length > 10)
            text[10] = ':';

        ResourceName name(text.c_str());
        EXPECT_EQ(name.size(), length);
        EXPECT_EQ(name.empty(), length == 0);
        EXPECT_STREQ(name.c_str(), text.c_str());
        EXPECT_TRUE(name == text);
        EXPECT_TRUE(name == text.c_str());
        EXPECT_FALSE(name != text);
        EXPECT_TRUE(name != (text + "x"));
        EXPECT_EQ(name.find(':'), length > 10 ? 10 : ResourceName::npos);
        EXPECT_EQ(name + "|7", text + "|7");
        EXPECT_EQ("<" + name, "<" + text);
        EXPECT_EQ(static_cast<std::string>(name), text);
        std::ostringstream printed;
        printed << name;
        EXPECT_EQ(printed.str(), text);

        ResourceName copy = name;
        copy = copy.c_str(); // from its own bytes
        EXPECT_EQ(copy, name);
        copy = copy.c_str() + (length / 2); // from the middle of its own bytes
        EXPECT_EQ(copy, text.substr(length / 2));

        // Growing past the room and shrinking back into it.
        ResourceName other("short");
        other = name;
        EXPECT_EQ(other, name);
        other = "x";
        EXPECT_EQ(other, "x");
        EXPECT_EQ(name, text) << "a copy is its own name";
    }
    // No text at all is the empty name, as a resource made without a name has.
    const char* none = nullptr;
    ResourceName unnamed(none);
    EXPECT_TRUE(unnamed.empty());
    EXPECT_STREQ(unnamed.c_str(), "");
    EXPECT_STREQ(Resource(19, none, 0).name.c_str(), "");
}

// A name is read up to its NUL and no further, wherever it lies: names in blocks of exactly their size (whose
// every byte past the end AddressSanitizer watches) and names that end just before an unreadable page read
// exactly their bytes, without a fault.
TEST(ResourceName, NamesInBlocksOfTheirOwnSizeReadOnlyTheirBytes)
{
    for (size_t length = 0; length <= 70; ++length)
    {
        SCOPED_TRACE(length);
        std::unique_ptr<char[]> text(new char[length + 1]);
        for (size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        text[length] = '\0';
        const ResourceName name(text.get());
        EXPECT_EQ(name.size(), length);
        EXPECT_EQ(std::string(name.c_str()), std::string(text.get(), length));
    }
    // A literal as short as they come, as a clone is named.
    EXPECT_TRUE(ResourceName("").empty());
}

TEST(ResourceName, NamesBeforeAnUnreadablePageReadOnlyTheirBytes)
{
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* mapped = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(mapped, MAP_FAILED);
    char* first = static_cast<char*>(mapped);
    char* guard = first + page;
    ASSERT_EQ(mprotect(guard, page, PROT_NONE), 0);
    for (size_t length : {0, 1, 15, 16, 20, 47, 62, 63, 64, 70})
        for (size_t before_end :
             {size_t(1), size_t(2), size_t(17), size_t(63), size_t(64), size_t(65), size_t(100)})
        {
            if (before_end < length + 1)
                continue;
            SCOPED_TRACE(testing::Message()
                         << length << " bytes, NUL " << before_end << " before the page end");
            // The bytes after the name's NUL are not NUL and not the name's.
            std::fill(first, guard, '#');
            char* text = guard - before_end;
            for (size_t i = 0; i < length; ++i)
                text[i] = static_cast<char>('a' + i % 26);
            text[length] = '\0';
            const ResourceName name(text);
            EXPECT_EQ(name.size(), length);
            EXPECT_EQ(std::string(name.c_str()), std::string(text, length));
        }
    munmap(mapped, 2 * page);
}

} // namespace
