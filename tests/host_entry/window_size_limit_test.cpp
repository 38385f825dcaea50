// A window size beyond the display's limits is held to them, each dimension on its own.

#include "engine/host/main/window_size_limit.h"

#include <gtest/gtest.h>

namespace
{

TEST(WindowSizeLimit, HoldsEachDimensionToItsLimit)
{
    struct Case
    {
        int width, height, max_width, max_height;
        int expected_width, expected_height;
        bool reduced;
    };
    const Case cases[] = {
        {1280, 1024, 16384, 16384, 1280, 1024, false},
        {40000, 30000, 16384, 16384, 16384, 16384, true},
        {40000, 600, X_LARGEST_WINDOW_DIMENSION, X_LARGEST_WINDOW_DIMENSION, 32767, 600, true},
        {800, 20000, 16384, 8192, 800, 8192, true},
        {16384, 16384, 16384, 16384, 16384, 16384, false},
    };
    for (const Case& c : cases)
    {
        int width = c.width;
        int height = c.height;
        EXPECT_EQ(ClampWindowSize(&width, &height, c.max_width, c.max_height), c.reduced) << c.width;
        EXPECT_EQ(width, c.expected_width) << c.width;
        EXPECT_EQ(height, c.expected_height) << c.width;
    }
}

} // namespace
