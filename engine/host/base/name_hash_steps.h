#pragma once

// The steps of the folding name hash, shared by HashName and HashNames so that both give the same ids.

#include <cstddef>
#include <cstdint>

namespace name_hash
{

// Not a lower-casing: every byte below 'Z' moves up by 32, so 'Z' itself, digits and punctuation land where
// the stored ids expect them.
inline uint32_t FoldByte(unsigned char c)
{
    return c < 90 ? c + 32u : c;
}

inline uint32_t MixByte(uint32_t h, unsigned char c)
{
    h = (h + FoldByte(c)) * 1025u;
    return h ^ (h >> 6);
}

// Whether the two names are one name as the hash reads them (byte for byte after the folding): a name in
// another letter case is the same name, a name that only shares the hash is not.
inline bool SameFoldedName(const char* a, size_t a_length, const char* b, size_t b_length)
{
    if (a_length != b_length)
        return false;
    for (size_t i = 0; i < a_length; ++i)
    {
        if (FoldByte(static_cast<unsigned char>(a[i])) != FoldByte(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

inline uint32_t Finish(uint32_t h)
{
    h *= 9u;
    h ^= h >> 11;
    return h * 32769u;
}

} // namespace name_hash
