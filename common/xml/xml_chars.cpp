/*
 * Builds the two byte-indexed tables behind the header's inline walking and comparing functions,
 * so that a character's length or folded case costs one lookup.
 */
#include "common/xml/xml_chars.h"

namespace xml_chars
{
namespace
{

constexpr std::array<uint8_t, 256> MakeLengthTable()
{
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
    {
        // Continuation bytes 80..BF and the bytes C0, C1 and F5..FF keep this 1, so a walk still
        // advances over malformed text.
        uint8_t length = 1;
        if (b == 0)
            length = 0;
        else if (b >= 0xC2 && b <= 0xDF)
            length = 2;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4;
        table[b] = length;
    }
    return table;
}

constexpr std::array<uint8_t, 256> MakeFoldTable()
{
    std::array<uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<uint8_t>(b >= 'A' && b <= 'Z' ? b + ('a' - 'A') : b);
    return table;
}

} // namespace

const std::array<uint8_t, 256> kLength = MakeLengthTable();
const std::array<uint8_t, 256> kFold = MakeFoldTable();

} // namespace xml_chars
