/*
 * Runs a table of relative names against one fixed base path and compares each result, covering
 * shortened bases, names returned as they stand and a name that leaves nothing.
 */
#include "engine/script/machine/relative_name.h"

#include <gtest/gtest.h>

TEST(RelativeName, ResolvesAgainstTheBasePath)
{
    struct Case
    {
        const char* relative;
        const char* expected;
    };
    const Case cases[] = {
        {".Hat", "Scene.Room.Hero.Hat"}, {"..Door", "Scene.Room.Door"}, {"...Lamp", "Scene.Lamp"},
        {"\\.Cam", "Scene.Cam"},         {"Other.Thing", "Other.Thing"}, {"|..Door", "Hero.Door"},
        {".", "Scene.Room.Hero"},        {"|.", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RelativeName(c.relative, "Scene.Room.Hero"), c.expected) << c.relative;
}
