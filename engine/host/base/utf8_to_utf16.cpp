#include "engine/host/base/text_helpers.h"

namespace
{

// Trailing bytes after each lead byte. Leads of 5 and 6 byte forms (0xF8 to 0xFD) are counted in and then
// refused as too large; continuation bytes are not checked.
int TrailingBytes(unsigned char lead)
{
    if (lead < 0xC0)
        return 0;
    if (lead < 0xE0)
        return 1;
    if (lead < 0xF0)
        return 2;
    if (lead < 0xF8)
        return 3;
    if (lead < 0xFC)
        return 4;
    return 5;
}

// What the lead and continuation markers add to the accumulated value, by trailing count.
const uint32_t MARKER_OFFSETS[6] = {0x00000000u, 0x00003080u, 0x000E2080u,
                                    0x03C82080u, 0xFA082080u, 0x82082080u};

const uint32_t REPLACEMENT = 0xFFFD;

} // namespace

int Utf8ToUtf16(const char* source, const char* source_end, uint16_t* target, uint16_t* target_end,
                int lenient)
{
    const unsigned char* src = reinterpret_cast<const unsigned char*>(source);
    const unsigned char* end = reinterpret_cast<const unsigned char*>(source_end);
    uint16_t* dst = target;
    int result = UTF8_OK;
    while (src < end)
    {
        const int trailing = TrailingBytes(*src);
        if (trailing >= end - src)
        {
            result = UTF8_SOURCE_EXHAUSTED;
            break;
        }
        if (dst >= target_end)
        {
            result = UTF8_TARGET_EXHAUSTED;
            break;
        }
        uint32_t value = 0;
        for (int i = 0; i <= trailing; ++i)
        {
            if (i > 0)
                value <<= 6;
            value += *src++;
        }
        value -= MARKER_OFFSETS[trailing];

        const bool surrogate = value >= 0xD800 && value <= 0xDFFF;
        if (surrogate || value > 0x10FFFF)
        {
            if (!lenient)
            {
                result = UTF8_SOURCE_ILLEGAL;
                break;
            }
            value = REPLACEMENT;
        }
        if (value <= 0xFFFF)
        {
            *dst++ = static_cast<uint16_t>(value);
            continue;
        }
        if (dst + 1 >= target_end)
        {
            result = UTF8_TARGET_EXHAUSTED;
            break;
        }
        value -= 0x10000;
        *dst++ = static_cast<uint16_t>(0xD800 + (value >> 10));
        *dst++ = static_cast<uint16_t>(0xDC00 + (value & 0x3FF));
    }
    *dst = 0;
    return result;
}
