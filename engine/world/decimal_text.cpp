#include "engine/world/decimal_text.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

bool IsBlank(char c)
{
    // The blanks of the C locale, which the library's conversions skip.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A plain decimal at p after blanks: an optional "-", digits, and optionally "." with more digits, ended by a
// blank or the end of the text. Reads it into value and moves p past it; false (p and value untouched) for
// any other text, which the library then reads.
bool PlainFloat(const char*& p, float& value)
{
    const char* start = p;
    while (IsBlank(*start))
    {
        ++start;
    }
    const char* end = start + (*start == '-' ? 1 : 0);
    if (!IsDigit(*end))
    {
        return false;
    }
    while (IsDigit(*end))
    {
        ++end;
    }
    if (*end == '.')
    {
        ++end;
        if (!IsDigit(*end))
        {
            return false;
        }
        while (IsDigit(*end))
        {
            ++end;
        }
    }
    if (*end != '\0' && !IsBlank(*end))
    {
        return false;
    }
    float read = 0.0f;
    const std::from_chars_result result = std::from_chars(start, end, read);
    // Out of range the library gives infinity or a denormal where from_chars refuses: leave it to the library.
    if (result.ec != std::errc() || result.ptr != end)
    {
        return false;
    }
    value = read;
    p = end;
    return true;
}

} // namespace

int32_t DecimalInteger(const char* text)
{
    if (text == nullptr)
    {
        return 0;
    }
    const char* start = text + (*text == '-' ? 1 : 0);
    const char* end = start;
    // Nine digits never overflow 32 bits; longer numbers, blanks and signs other than "-" go to the library.
    while (IsDigit(*end) && end - start < 10)
    {
        ++end;
    }
    if (end == start || end - start > 9)
    {
        // strtol saturates where atoi's overflow is undefined; in range both agree.
        return static_cast<int32_t>(std::strtol(text, nullptr, 10));
    }
    int32_t value = 0;
    for (const char* p = start; p != end; ++p)
    {
        value = value * 10 + (*p - '0');
    }
    return start != text ? -value : value;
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
    float read[4] = {0, 0, 0, 0};
    const char* p = text;
    int done = 0;
    while (done < count && PlainFloat(p, read[done]))
    {
        ++done;
    }
    bool at_end = true;
    for (const char* rest = p; *rest != '\0' && at_end; ++rest)
    {
        at_end = IsBlank(*rest);
    }
    if (done == count || at_end)
    {
        // All read, or the text ended: the floats that are missing keep their values, as with sscanf.
        for (int i = 0; i < done; ++i)
        {
            values[i] = read[i];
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
