// The build texts' number reader against the C library it stands in for: every text must read to the same
// bits as strtol, strtof and sscanf give, the plain decimals it reads itself and the rest it hands on.

#include "engine/world/decimal_text.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

// Texts at the edges of the plain form and past them: signs, blanks, exponents, hex, infinities, cut
// numbers, neighbours glued together, long and tiny digit runs, integers at and past 32 bits.
const char* const TEXTS[] = {
    "", " ", "0", "-0", "7", "-7", "12.75", "-3.5", "007", "1.", ".5", "-.5", "-", ".", "+5", " 5", "\t-2.25",
    "1e3", "1E-2", "2.5e", "0x1A", "0x1p3", "inf", "-nan", "INF", "1.5abc", "12abc", "1.5-2", "1 2", "1  2",
    "1\t2\n3", " 1 2 3 4 5", "1,2", "1;2 3", "3.4028235e38", "340282350000000000000000000000000000000",
    "3402823500000000000000000000000000000000", "0.00000000000000000000000000000000000000000001",
    "0.000000000000000000000000000000000000000000000001", "16777217", "0.1", "0.30000000000000004",
    "2147483647", "2147483648", "-2147483648", "-2147483649", "999999999", "1000000000", "4294967296",
    "99999999999999999999", "16777216", "16777215.5", "1677721.7", "0.0000000001", "0.00000000001",
    "9999999.999", "-0.0", "1.5 x 3", "1.5 2.5 ", "1 -2 +3", "- 1", "1..2", "1.2.3", "2 .5 1.",
    // Enumeration names and other words where a number is expected, and the bytes around the letters.
    "LIGHT_OMNI", "light_omni", "Zz", "_1", "@1", "[1", "`1", "{1", "\3111", "-LIGHT", "-1x",
    // Halfway cases and exact mantissa limits of the exact division.
    "16777217.0", "1677721.75", "8388609", "0.16777217", "1.0000001", "-16777215", "123456789012345678",
    "1234567890123456789", "12345678901234567890", "0.9999999999", "9.99999999995", "0000000000000000000001",
    "1 2 3 4 junk", "1 2\v3", "1\r2\f3",
};

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The library's reading of a vector text with count conversions, missing ones left at the marker.
std::vector<uint32_t> LibraryFloats(const char* text, int count, float marker)
{
    float values[4] = {marker, marker, marker, marker};
    static const char* const FORMATS[] = {"%f", "%f %f", "%f %f %f", "%f %f %f %f"};
    std::sscanf(text, FORMATS[count - 1], &values[0], &values[1], &values[2], &values[3]);
    return {Bits(values[0]), Bits(values[1]), Bits(values[2]), Bits(values[3])};
}

std::vector<uint32_t> OurFloats(const char* text, int count, float marker)
{
    float values[4] = {marker, marker, marker, marker};
    DecimalFloats(text, values, count);
    return {Bits(values[0]), Bits(values[1]), Bits(values[2]), Bits(values[3])};
}

void ExpectSameAsLibrary(const std::string& text)
{
    const char* t = text.c_str();
    EXPECT_EQ(DecimalInteger(t), static_cast<int32_t>(std::strtol(t, nullptr, 10))) << '"' << text << '"';
    EXPECT_EQ(Bits(DecimalFloat(t)), Bits(std::strtof(t, nullptr))) << '"' << text << '"';
    for (int count = 1; count <= 4; ++count)
    {
        EXPECT_EQ(OurFloats(t, count, 9.0f), LibraryFloats(t, count, 9.0f)) << '"' << text << "\" " << count;
    }
}

TEST(DecimalText, EdgeTextsReadAsTheLibraryReadsThem)
{
    for (const char* text : TEXTS)
    {
        ExpectSameAsLibrary(text);
    }
}

// Random decimals of every length and place of the point, alone and as vectors with random blanks, cover the
// rounding of the numbers the reader converts itself.
TEST(DecimalText, GeneratedDecimalsRoundAsTheLibraryRoundsThem)
{
    std::mt19937 random(20261216);
    const char blanks[] = {' ', '\t', '\n'};
    auto number = [&]
    {
        std::string text = random() % 4 == 0 ? "-" : "";
        // Short numbers (the exact division) as often as long ones (the general conversion).
        const int digits = 1 + static_cast<int>(random() % (random() % 2 ? 4 : 12));
        for (int i = 0; i < digits; ++i)
        {
            text += static_cast<char>('0' + random() % 10);
        }
        if (random() % 3 != 0)
        {
            text += '.';
            const int decimals = 1 + static_cast<int>(random() % (random() % 2 ? 4 : 12));
            for (int i = 0; i < decimals; ++i)
            {
                text += static_cast<char>('0' + random() % 10);
            }
        }
        return text;
    };
    for (int round = 0; round < 4000; ++round)
    {
        std::string text = number();
        const int more = static_cast<int>(random() % 4);
        for (int i = 0; i < more; ++i)
        {
            text += std::string(1 + random() % 2, blanks[random() % 3]) + number();
        }
        ExpectSameAsLibrary(text);
    }
}

TEST(DecimalText, NullReadsAsNothing)
{
    EXPECT_EQ(DecimalInteger(nullptr), 0);
    EXPECT_EQ(DecimalFloat(nullptr), 0.0f);
    float values[2] = {4.0f, 5.0f};
    DecimalFloats(nullptr, values, 2);
    EXPECT_EQ(values[0], 4.0f);
    EXPECT_EQ(values[1], 5.0f);
}

} // namespace
