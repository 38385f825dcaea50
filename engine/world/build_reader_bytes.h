#pragma once

// The byte-level pieces the build reader's fast roads share: the records of an entity's run, the values they
// hold in place in memory, and short name comparisons. Inline: a build has them by the hundred thousand.

#include "engine/world/build_record.h"
#include "engine/world/variable_type.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace build_reader_bytes
{

// The records a build gives a new entity right after its EntityBegin.
inline bool IsRunTag(uint8_t tag)
{
    return tag == TAG_ENTITY_PACKS || tag == TAG_ADD_COMPONENT || tag == TAG_COMPONENT_VALUE ||
           tag == TAG_ENTITY_ATTRIBUTE;
}

inline uint32_t LoadLittle32(const uint8_t* at)
{
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
           static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// What a value of the type byte takes at at, within rest bytes: its fixed size, or 2 and its text for a
// Str16. NO_RUN_VALUE for a value that does not fit and for the types the fast roads leave to the
// record-at-a-time one (none, struct, arrays, script code, 13 to 15).
const size_t NO_RUN_VALUE = ~static_cast<size_t>(0);
inline size_t RunValueSize(uint8_t type, const uint8_t* at, size_t rest)
{
    size_t size = NO_RUN_VALUE;
    switch (type & VARIABLE_TYPE_MASK)
    {
    case VARIABLE_INTEGER:
    case VARIABLE_WORD:
    case VARIABLE_FLOAT:
        size = 4;
        break;
    case VARIABLE_BOOLEAN:
        size = 1;
        break;
    case VARIABLE_VECTOR2:
        size = 8;
        break;
    case VARIABLE_VECTOR3:
        size = 12;
        break;
    case VARIABLE_VECTOR4:
        size = 16;
        break;
    case VARIABLE_STRING:
    case VARIABLE_ENTITY_ID:
    case VARIABLE_RESOURCE_ID:
        if (rest < 2)
        {
            return NO_RUN_VALUE;
        }
        size = 2 + static_cast<size_t>(at[0] | at[1] << 8);
        break;
    default:
        return NO_RUN_VALUE;
    }
    return size <= rest ? size : NO_RUN_VALUE;
}

// Names of a build are mostly a few bytes: compared by loads of their first and last bytes, which may
// overlap, instead of a call.
template <typename Word> bool SameEnds(const uint8_t* a, const uint8_t* b, uint32_t n)
{
    Word a_first, b_first, a_last, b_last;
    std::memcpy(&a_first, a, sizeof a_first);
    std::memcpy(&b_first, b, sizeof b_first);
    std::memcpy(&a_last, a + n - sizeof a_last, sizeof a_last);
    std::memcpy(&b_last, b + n - sizeof b_last, sizeof b_last);
    return a_first == b_first && a_last == b_last;
}

inline bool SameBytes(const uint8_t* a, const uint8_t* b, uint32_t n)
{
    if (n >= 8 && n <= 16)
    {
        return SameEnds<uint64_t>(a, b, n);
    }
    if (n >= 4 && n < 8)
    {
        return SameEnds<uint32_t>(a, b, n);
    }
    if (n > 0 && n < 4)
    {
        return a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1];
    }
    return n == 0 || std::memcmp(a, b, n) == 0;
}

// Whether the n bytes at a equal those of pattern wherever mask has bits: eight bytes at a time, the last
// eight overlapping the ones before, and one answer for the whole range.
inline bool MatchesMasked(const uint8_t* a, const uint8_t* pattern, const uint8_t* mask, size_t n)
{
    if (n < 8)
    {
        uint32_t diff = 0;
        for (size_t k = 0; k < n; ++k)
        {
            diff |= static_cast<uint32_t>((a[k] ^ pattern[k]) & mask[k]);
        }
        return diff == 0;
    }
    uint64_t diff = 0;
    uint64_t x, p, m;
    size_t k = 0;
#if defined(__GNUC__)
    // Sixteen bytes a step where the compiler has vectors of them (two words elsewhere).
    typedef uint64_t Sixteen __attribute__((vector_size(16)));
    Sixteen wide = {0, 0};
    for (; k + 16 <= n; k += 16)
    {
        Sixteen wx, wp, wm;
        std::memcpy(&wx, a + k, 16);
        std::memcpy(&wp, pattern + k, 16);
        std::memcpy(&wm, mask + k, 16);
        wide |= (wx ^ wp) & wm;
    }
    diff = wide[0] | wide[1];
#endif
    for (; k + 8 <= n; k += 8)
    {
        std::memcpy(&x, a + k, 8);
        std::memcpy(&p, pattern + k, 8);
        std::memcpy(&m, mask + k, 8);
        diff |= (x ^ p) & m;
    }
    if (k < n)
    {
        std::memcpy(&x, a + n - 8, 8);
        std::memcpy(&p, pattern + n - 8, 8);
        std::memcpy(&m, mask + n - 8, 8);
        diff |= (x ^ p) & m;
    }
    return diff == 0;
}

// The bytes of a run up to its first NUL, as the world reads a name or a text: a stream's texts are mostly
// a few bytes without one.
inline uint32_t TextLength(const uint8_t* bytes, uint32_t size)
{
    const void* nul = size > 0 ? std::memchr(bytes, 0, size) : nullptr;
    return nul != nullptr ? static_cast<uint32_t>(static_cast<const uint8_t*>(nul) - bytes) : size;
}

// The little-endian words of a number or vector (4 to 16 bytes) as the machine holds them.
inline void CopyLittleWords(void* out, const uint8_t* at, size_t bytes)
{
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    // Each width a copy of its own: a copy of a count known only here goes through the string moves, which
    // take longer to start than to move these few bytes.
    switch (bytes)
    {
    case 16:
        std::memcpy(out, at, 16);
        break;
    case 12:
        std::memcpy(out, at, 12);
        break;
    case 8:
        std::memcpy(out, at, 8);
        break;
    default:
        std::memcpy(out, at, 4);
        break;
    }
#else
    uint8_t* to = static_cast<uint8_t*>(out);
    for (size_t i = 0; i + 4 <= bytes; i += 4)
    {
        const uint32_t word = LoadLittle32(at + i);
        std::memcpy(to + i, &word, 4);
    }
#endif
}

} // namespace build_reader_bytes
