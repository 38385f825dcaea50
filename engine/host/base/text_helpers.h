#pragma once

// Text helpers over NUL-terminated byte strings.

#include <cstdint>

// First position in haystack where needle matches ignoring case; null when not found or either is empty.
const char* StrStrNoCase(const char* haystack, const char* needle);

// Results of Utf8ToUtf16.
enum Utf8Result
{
    UTF8_OK = 0,
    UTF8_SOURCE_EXHAUSTED = 1, // the last character is cut off by the source end
    UTF8_TARGET_EXHAUSTED = 2,
    UTF8_SOURCE_ILLEGAL = 3, // a surrogate or a value above 0x10FFFF, and lenient is 0
};

// Converts the UTF-8 bytes [source, source_end) into 16-bit units at [target, target_end), surrogate pairs
// above 0xFFFF. A 0 unit is always written where conversion stopped, which may be target_end itself: the
// caller reserves one unit beyond it. With lenient non-zero, a value that cannot be encoded becomes 0xFFFD.
// Returns a Utf8Result.
int Utf8ToUtf16(const char* source, const char* source_end, uint16_t* target, uint16_t* target_end,
                int lenient);
