#include "engine/host/base/name_id.h"

#include "engine/host/base/name_hash_steps.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// Whether HashName takes name by the folding hash (not empty, not an "@" id).
inline bool HashedByBytes(const char* name)
{
    return name != nullptr && name[0] != '\0' && name[0] != '@';
}

#if defined(__SSE2__)

// Eight names side by side, four to a register: each step of the hash is a handful of 32-bit operations that
// the vector unit does for four names at once, and the two registers' chains overlap.
const size_t kLanes = 8;
// Longer names are left to HashName: the lanes compare positions as 32-bit numbers.
const size_t kLongestInLanes = 1u << 30;

// Byte i of a name of the given length, or its NUL once the name has ended.
inline int ByteAt(const char* name, size_t length, size_t i)
{
    return static_cast<unsigned char>(name[i < length ? i : length]);
}

inline __m128i MixBytes(__m128i h, __m128i c, __m128i live)
{
    const __m128i low = _mm_cmplt_epi32(c, _mm_set1_epi32(90));
    const __m128i folded = _mm_add_epi32(c, _mm_and_si128(low, _mm_set1_epi32(32)));
    __m128i m = _mm_add_epi32(h, folded);
    m = _mm_add_epi32(m, _mm_slli_epi32(m, 10)); // times 1025
    m = _mm_xor_si128(m, _mm_srli_epi32(m, 6));
    // A lane whose name has ended keeps its value.
    return _mm_or_si128(_mm_and_si128(live, m), _mm_andnot_si128(live, h));
}

// False (nothing written) when a name is too long for the lanes.
bool HashLanes(const char* const* names, uint32_t* ids)
{
    size_t lengths[kLanes];
    size_t longest = 0;
    for (size_t k = 0; k < kLanes; ++k)
    {
        lengths[k] = std::strlen(names[k]);
        longest = lengths[k] > longest ? lengths[k] : longest;
    }
    if (longest >= kLongestInLanes)
        return false;
    const __m128i lowLengths = _mm_setr_epi32(static_cast<int>(lengths[0]), static_cast<int>(lengths[1]),
                                              static_cast<int>(lengths[2]), static_cast<int>(lengths[3]));
    const __m128i highLengths = _mm_setr_epi32(static_cast<int>(lengths[4]), static_cast<int>(lengths[5]),
                                               static_cast<int>(lengths[6]), static_cast<int>(lengths[7]));
    __m128i low = _mm_setzero_si128();
    __m128i high = _mm_setzero_si128();
    for (size_t i = 0; i < longest; ++i)
    {
        const __m128i position = _mm_set1_epi32(static_cast<int>(i));
        const __m128i lowBytes =
            _mm_setr_epi32(ByteAt(names[0], lengths[0], i), ByteAt(names[1], lengths[1], i),
                           ByteAt(names[2], lengths[2], i), ByteAt(names[3], lengths[3], i));
        const __m128i highBytes =
            _mm_setr_epi32(ByteAt(names[4], lengths[4], i), ByteAt(names[5], lengths[5], i),
                           ByteAt(names[6], lengths[6], i), ByteAt(names[7], lengths[7], i));
        low = MixBytes(low, lowBytes, _mm_cmpgt_epi32(lowLengths, position));
        high = MixBytes(high, highBytes, _mm_cmpgt_epi32(highLengths, position));
    }
    uint32_t mixed[kLanes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed), low);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + 4), high);
    for (size_t k = 0; k < kLanes; ++k)
        ids[k] = name_hash::Finish(mixed[k]);
    return true;
}

#endif

} // namespace

void HashNames(const char* const* names, uint32_t* ids, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    while (i + kLanes <= count)
    {
        bool plain = true;
        for (size_t k = 0; k < kLanes; ++k)
            plain = plain && HashedByBytes(names[i + k]);
        if (plain && HashLanes(names + i, ids + i))
        {
            i += kLanes;
            continue;
        }
        ids[i] = HashName(names[i]);
        ++i;
    }
#endif
    for (; i < count; ++i)
        ids[i] = HashName(names[i]);
}
