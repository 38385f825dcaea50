/*
 * Checks the machine facts in the platform code. Fixed inputs go through the parsing, clamping and
 * formatting functions, so those results don't depend on the machine; the real queries are only
 * checked loosely, for a nonzero memory size and a name that begins with "Linux ".
 */
#include "platform/system_info.h"

#include <gtest/gtest.h>

TEST(SystemInfo, ProcessorNameIsTheFirstModelNameWithoutLeadingBlanks)
{
    // The line "model" must not be taken for "model name", and the second processor's name must
    // not replace the first.
    const char* cpuinfo = "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel\t\t: 85\n"
                          "model name\t:    Intel(R) Xeon(R) CPU @ 2.20GHz\nstepping\t: 7\n"
                          "processor\t: 1\nmodel name\t: Another CPU\n";
    EXPECT_EQ(platform::ParseProcessorName(cpuinfo), "Intel(R) Xeon(R) CPU @ 2.20GHz");
    EXPECT_EQ(platform::ParseProcessorName("model name\t: last line without newline"),
              "last line without newline");
    EXPECT_EQ(platform::ParseProcessorName("processor\t: 0\nmodel\t: 85\n"), "");
    EXPECT_EQ(platform::ParseProcessorName(""), "");
    EXPECT_EQ(platform::ParseProcessorName(nullptr), "");
}

TEST(SystemInfo, MemoryIsHeldAtThe32BitMaximum)
{
    EXPECT_EQ(platform::ClampMemory(512ull << 20), 512u << 20);
    EXPECT_EQ(platform::ClampMemory(0xFFFFFFFFull), 0xFFFFFFFFu);
    // 16 GB is 17179869184 bytes, above the 4294967295 that 32 bits hold, so the maximum comes
    // back.
    EXPECT_EQ(platform::ClampMemory(16ull << 30), 0xFFFFFFFFu);
    EXPECT_GT(platform::GetTotalMemory(), 0u);
}

TEST(SystemInfo, SystemNameAppendsTheWordSizeOfKnownMachines)
{
    EXPECT_EQ(platform::FormatSystemName("Linux", "6.1.0", "x86_64"), "Linux 6.1.0 64bit");
    EXPECT_EQ(platform::FormatSystemName("Linux", "5.10", "i686"), "Linux 5.10 32bit");
    EXPECT_EQ(platform::FormatSystemName("Linux", "6.1.0", "aarch64"), "Linux 6.1.0");
    EXPECT_EQ(platform::GetSystemName().compare(0, 6, "Linux "), 0);
}

TEST(SystemInfo, WheelButtonsAreNotCountedAsButtons)
{
    struct Case
    {
        int x_buttons;
        int buttons;
        bool wheel;
    };
    // Five X buttons lose two to the wheel and leave 3; nine lose four and leave 5.
    const Case cases[] = {{0, 0, false}, {2, 2, false}, {3, 3, false},
                          {5, 3, true},  {7, 3, true},  {9, 5, true}};
    for (const Case& test : cases)
    {
        // Both results start out wrong, so one that is never written fails the check.
        int buttons = -1;
        bool wheel = !test.wheel;
        platform::CountMouseButtons(test.x_buttons, &buttons, &wheel);
        EXPECT_EQ(buttons, test.buttons) << test.x_buttons;
        EXPECT_EQ(wheel, test.wheel) << test.x_buttons;
    }
}
