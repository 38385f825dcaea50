#include "engine/host/system_keys.h"

#include <gtest/gtest.h>

namespace
{

// X key codes of a PC keyboard: evdev codes plus 8.
const int X_RETURN = 36, X_LEFT_CONTROL = 37, X_RIGHT_CONTROL = 105, X_UP = 111, X_F12 = 96, X_A = 38;

TEST(SystemKeys, XKeyCodesMapToScanCodes)
{
    struct Case
    {
        int key_code;
        uint32_t scan_code;
    };
    for (const Case& c :
         {Case{9, 1}, Case{X_RETURN, 28}, Case{X_A, 30}, Case{X_F12, 88}, Case{X_RIGHT_CONTROL, 157},
          Case{X_UP, 200}, Case{118, 210}, Case{133, 219}, Case{106, 181}, Case{8, 0}, Case{255, 0}})
    {
        EXPECT_EQ(ScanCodeOfX11KeyCode(c.key_code), c.scan_code) << c.key_code;
    }
}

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
    ApplySystemKeyEvent(X_RIGHT_CONTROL, true);
    EXPECT_TRUE(IsSystemKeyDown(29));
    EXPECT_TRUE(IsSystemKeyDown(157));
    ApplySystemKeyEvent(X_RIGHT_CONTROL, false);
    ApplySystemKeyEvent(X_LEFT_CONTROL, true);
    EXPECT_TRUE(IsSystemKeyDown(157));
}

} // namespace
