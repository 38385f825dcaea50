#include "engine/world/decimal_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

bool IsBlank(char c)
{
    // The blanks of the C locale, which the library's conversions skip: space and "\t" to "\r".
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Powers of ten that a float holds exactly (5^10 still fits its 24-bit mantissa).
const float EXACT_POWERS_OF_TEN[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
const int MAX_EXACT_POWER = 10;
const uint64_t MAX_EXACT_MANTISSA = uint64_t(1) << 24;
// Up to this many digits the 64-bit accumulator cannot overflow; longer numbers take the general conversion.
const long MAX_ACCUMULATED_DIGITS = 19;

// Accumulates the decimal digits at p into mantissa and returns the first byte after them.
inline const char* TakeDigits(const char* p, uint64_t& mantissa)
{
    uint64_t accumulated = mantissa;
    for (unsigned digit = static_cast<unsigned char>(*p - '0'); digit <= 9;
         digit = static_cast<unsigned char>(*++p - '0'))
    {
        accumulated = accumulated * 10 + digit;
    }
    mantissa = accumulated;
    return p;
}

// A plain decimal at p after blanks: an optional "-", digits, and optionally "." with more digits, ended by a
// blank or the end of the text. Reads it into value and moves p past it; false (p and value untouched) for
// any other text, which the library then reads. Inline: a vector text reads up to four in a row.
inline bool PlainFloat(const char*& p, float& value)
{
    const char* start = p;
    while (IsBlank(*start))
    {
        ++start;
    }
    const bool negative = *start == '-';
    const char* digits = start + (negative ? 1 : 0);
    uint64_t mantissa = 0;
    const char* end = TakeDigits(digits, mantissa);
    if (end == digits)
    {
        return false;
    }
    long decimals = 0;
    if (*end == '.')
    {
        const char* fraction = end + 1;
        end = TakeDigits(fraction, mantissa);
        decimals = end - fraction;
        if (decimals == 0)
        {
            return false;
        }
    }
    if (*end != '\0' && !IsBlank(*end))
    {
        return false;
    }
    const long digit_count = (end - digits) - (decimals > 0 ? 1 : 0);
    if (digit_count <= MAX_ACCUMULATED_DIGITS && mantissa <= MAX_EXACT_MANTISSA &&
        decimals <= MAX_EXACT_POWER)
    {
        // Both operands are exact floats, so the one correctly rounded division gives the correctly rounded
        // value of the text, which is what the library gives. The mantissa fits 25 bits: converted as a
        // signed 32-bit integer it is the same float, without the unsigned 64-bit conversion's detour.
        const float whole = static_cast<float>(static_cast<int32_t>(mantissa));
        const float magnitude = decimals == 0 ? whole : whole / EXACT_POWERS_OF_TEN[decimals];
        value = negative ? -magnitude : magnitude;
        p = end;
        return true;
    }
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(start, end, read);
    // Out of range the library gives infinity or a denormal where from_chars refuses: leave it to the
    // library.
    if (result.ec != std::errc() || result.ptr != end)
    {
        return false;
    }
    value = read;
    p = end;
    return true;
}

bool IsAsciiLetter(char c)
{
    return static_cast<unsigned char>((c | 0x20) - 'a') <= 'z' - 'a';
}

} // namespace

int32_t DecimalInteger(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    const char* start = text + (*text == '-' ? 1 : 0);
    // Nine digits never overflow 32 bits; longer numbers, blanks and signs other than "-" go to the library.
    uint32_t value = 0;
    const char* end = start;
    for (unsigned digit = static_cast<unsigned char>(*end - '0'); digit <= 9 && end - start < 10;
         digit = static_cast<unsigned char>(*++end - '0'))
    {
        value = value * 10 + digit;
    }
    if (end == start)
    {
        // An enumeration name in place of the number: no digits, no blank or sign for strtol to pass over,
        // so it reads 0 there too.
        if (start == text && IsAsciiLetter(*text))
        {
            return 0;
        }
        return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    if (end - start > 9)
    {
        // strtol saturates where atoi's overflow is undefined; in range both agree.
        return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    const int32_t magnitude = static_cast<int32_t>(value);
    return start != text ? -magnitude : magnitude;
}

float DecimalFloat(const char* text)
{
    if (text == nullptr)
    {
        return 0.0f;
    }
    const char* p = text;
    float value = 0.0f;
    // strtof stops at the end of the number, whatever follows: a plain decimal that ends otherwise than with
    // a blank is the library's too.
    return PlainFloat(p, value) ? value : std::strtof(text, nullptr);
}

void DecimalFloats(const char* text, float* values, int count)
{
    if (text == nullptr || values == nullptr || count < 1 || count > 4)
    {
        return;
    }
    float read[4];
    const char* p = text;
    int done = 0;
    while (done < count && PlainFloat(p, read[done]))
    {
        ++done;
    }
    bool at_end = true;
    // Only a text that stops short needs its rest looked at.
    for (const char* rest = p; done < count && *rest != '\0' && at_end; ++rest)
    {
        at_end = IsBlank(*rest);
    }
    if (done == count || at_end)
    {
        // All read, or the text ended: the floats that are missing keep their values, as with sscanf. Copied
        // one by one, with no loop the compiler would make a library call of.
        switch (done)
        {
        case 4:
            values[3] = read[3];
            [[fallthrough]];
        case 3:
            values[2] = read[2];
            [[fallthrough]];
        case 2:
            values[1] = read[1];
            [[fallthrough]];
        case 1:
            values[0] = read[0];
            break;
        default:
            break;
        }
        return;
    }
    // The library's own reading, through a buffer of four so that every conversion has its place.
    static const char* const FORMATS[] = {"%f", "%f %f", "%f %f %f", "%f %f %f %f"};
    float library[4] = {0, 0, 0, 0};
    std::memcpy(library, values, sizeof(float) * static_cast<size_t>(count));
    std::sscanf(text, FORMATS[count - 1], &library[0], &library[1], &library[2], &library[3]);
    std::memcpy(values, library, sizeof(float) * static_cast<size_t>(count));
}
