#pragma once

// Character rules shared by the reader and the writer. Text is walked by characters whose byte length comes
// from the first byte alone (continuation bytes are not checked), so that a multi-byte sequence passes
// through whole.

#include <array>
#include <cstddef>
#include <cstdint>

namespace xml_chars
{

// Byte length of the character starting with byte b: 0 for NUL, 2 to 4 for UTF-8 lead bytes C2..F4, else 1.
extern const std::array<uint8_t, 256> kLength;
// ASCII letters folded to lower case, every other byte unchanged.
extern const std::array<uint8_t, 256> kFold;

// " ", "\n", "\r" and "\t": one compare and one bit test instead of four compares, since every gap between
// tags and attributes is walked through it.
inline bool IsSpace(char c)
{
    constexpr uint64_t kSpaces =
        (uint64_t{1} << ' ') | (uint64_t{1} << '\n') | (uint64_t{1} << '\r') | (uint64_t{1} << '\t');
    const unsigned byte = static_cast<uint8_t>(c);
    return byte <= ' ' && ((kSpaces >> byte) & 1u) != 0;
}

// The start of the next character. Never steps over a NUL, even one inside a truncated multi-byte sequence:
// the result then points at that NUL. At a NUL it stays put.
inline const char* NextChar(const char* p)
{
    const unsigned length = kLength[static_cast<uint8_t>(*p)];
    if (length <= 1)
        return p + length;
    for (unsigned i = 1; i < length; ++i)
    {
        if (p[i] == '\0')
            return p + i;
    }
    return p + length;
}

// NextChar, but never past end either (for walking a byte range inside the text).
inline const char* NextCharIn(const char* p, const char* end)
{
    const char* next = NextChar(p);
    return next > end ? end : next;
}

// Whether the n bytes at a and b are equal without regard to ASCII letter case.
inline bool EqualNoCase(const char* a, const char* b, size_t n)
{
    for (size_t i = 0; i < n; ++i)
    {
        if (kFold[static_cast<uint8_t>(a[i])] != kFold[static_cast<uint8_t>(b[i])])
            return false;
    }
    return true;
}

// Whole NUL-terminated names, without regard to ASCII letter case; a null name equals nothing.
inline bool NamesEqual(const char* a, const char* b)
{
    if (a == nullptr || b == nullptr)
        return false;
    while (kFold[static_cast<uint8_t>(*a)] == kFold[static_cast<uint8_t>(*b)])
    {
        if (*a == '\0')
            return true;
        ++a;
        ++b;
    }
    return false;
}

} // namespace xml_chars
