#pragma once

// The steps of the folding name hash, shared by HashName and HashNames so that both give the same ids.

#include <cstdint>

namespace name_hash
{

// Not a lower-casing: every byte below 'Z' moves up by 32, so 'Z' itself, digits and punctuation land where
// the stored ids expect them.
inline uint32_t MixByte(uint32_t h, unsigned char c)
{
    const uint32_t folded = c < 90 ? c + 32u : c;
    h = (h + folded) * 1025u;
    return h ^ (h >> 6);
}

inline uint32_t Finish(uint32_t h)
{
    h *= 9u;
    h ^= h >> 11;
    return h * 32769u;
}

} // namespace name_hash
