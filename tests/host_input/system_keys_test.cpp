/*
 * Feeds X key events into one key state shared by free functions and queries it by scan code,
 * where a query can use up a short press.
 */
#include "engine/host/services/input/system_keys.h"

#include <gtest/gtest.h>

namespace
{

// X key codes of a PC keyboard: evdev codes plus 8.
const int X_LEFT_CONTROL = 37, X_RIGHT_CONTROL = 105, X_A = 38;

TEST(SystemKeys, AKeyCountsWhileDownAndOnceAfterAShortPress)
{
    StartSystemKeys(nullptr);
    EXPECT_FALSE(IsSystemKeyDown(30));
    ApplySystemKeyEvent(X_A, true);
    EXPECT_TRUE(IsSystemKeyDown(30));
    EXPECT_TRUE(IsSystemKeyDown(30));
    ApplySystemKeyEvent(X_A, false);
    EXPECT_FALSE(IsSystemKeyDown(30));
    // Pressed and released between two queries: seen once.
    ApplySystemKeyEvent(X_A, true);
    ApplySystemKeyEvent(X_A, false);
    EXPECT_TRUE(IsSystemKeyDown(30));
    EXPECT_FALSE(IsSystemKeyDown(30));
    EXPECT_FALSE(IsSystemKeyDown(255));
}

TEST(SystemKeys, EitherControlAnswersForBoth)
{
    StartSystemKeys(nullptr);
    // X code 105 answers as scan code 157, not as 105 - 8 = 97, so the right control needs a
    // mapping beyond the subtraction that fits A (38 - 8 = 30).
    ApplySystemKeyEvent(X_RIGHT_CONTROL, true);
    EXPECT_TRUE(IsSystemKeyDown(29));
    EXPECT_TRUE(IsSystemKeyDown(157));
    ApplySystemKeyEvent(X_RIGHT_CONTROL, false);
    ApplySystemKeyEvent(X_LEFT_CONTROL, true);
    EXPECT_TRUE(IsSystemKeyDown(157));
}

} // namespace
