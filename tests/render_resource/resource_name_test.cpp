#include "engine/render/resource/resource_name.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace
{

// Short names live in the name itself and long ones on the heap; on either side of that line a name reads,
// compares, copies and is assigned from its own bytes like the standard string.
TEST(ResourceName, ReadsLikeAStringOnEitherSideOfTheInlineRoom)
{
    for (size_t length : {0, 1, 15, 63, 64, 65, 200})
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
}

} // namespace
