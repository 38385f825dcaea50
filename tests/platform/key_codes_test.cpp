/*
 * Checks the translation of X key codes to scan codes on a few keys.
 */
#include "platform/key_codes.h"

#include <gtest/gtest.h>

namespace
{

// X key codes of a PC keyboard: evdev codes plus 8.
const int X_RETURN = 36, X_RIGHT_CONTROL = 105, X_UP = 111, X_F12 = 96, X_A = 38;

TEST(KeyCodes, XKeyCodesMapToScanCodes)
{
    struct Case
    {
        int key_code;
        uint32_t scan_code;
    };
    // The lower codes are just 8 less, 38 giving 30, but 111 gives 200; codes 8 and 255 give 0.
    for (const Case& c :
         {Case{9, 1}, Case{X_RETURN, 28}, Case{X_A, 30}, Case{X_F12, 88}, Case{X_RIGHT_CONTROL, 157},
          Case{X_UP, 200}, Case{118, 210}, Case{133, 219}, Case{106, 181}, Case{8, 0}, Case{255, 0}})
    {
        EXPECT_EQ(platform::ScanCodeOfX11KeyCode(c.key_code), c.scan_code) << c.key_code;
    }
}

} // namespace
