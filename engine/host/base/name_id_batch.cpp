#include "engine/host/base/name_id.h"

#include "engine/host/base/name_hash_steps.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
// Where the compiler can build a function for a wider vector unit than the whole program's, sixteen names
// are hashed eight to a register on a processor that has one. VELMOTH_HASH_NARROW_ONLY leaves that out, so
// that the tests run the way a processor without it takes on every machine.
#if defined(__SSE2__) && defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__)) &&                 \
    !defined(VELMOTH_HASH_NARROW_ONLY)
#define VELMOTH_HASH_AVX2 1
#include <immintrin.h>
#endif

namespace
{

const size_t kLanes = 8;

// HashName of the first length bytes of name, which need not end there.
uint32_t HashNameOfLength(const char* name, size_t length)
{
    if (length == 0)
        return 0;
    if (name[0] == '@')
    {
        char text[NAME_FIELD_BYTES];
        std::memcpy(text, name, length);
        text[length] = '\0';
        return HashName(text);
    }
    uint32_t h = 0;
    for (size_t i = 0; i < length; ++i)
        h = name_hash::MixByte(h, static_cast<unsigned char>(name[i]));
    return name_hash::Finish(h);
}

#if defined(__SSE2__)

// Sixteen bytes of each of eight fields, from offset on, turned around: result q holds positions 2q (low
// half) and 2q + 1 (high half), each as the eight fields' bytes in field order. Three rounds of interleaving
// take the place of 128 single-byte loads.
inline void Transpose(const char* const* fields, size_t offset, __m128i columns[8])
{
    __m128i rows[kLanes];
    for (size_t k = 0; k < kLanes; ++k)
        rows[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields[k] + offset));
    __m128i pairs[8];
    for (size_t k = 0; k < 4; ++k)
    {
        pairs[2 * k] = _mm_unpacklo_epi8(rows[2 * k], rows[2 * k + 1]); // positions 0-7 of fields 2k, 2k+1
        pairs[2 * k + 1] = _mm_unpackhi_epi8(rows[2 * k], rows[2 * k + 1]); // positions 8-15
    }
    __m128i quads[8];
    for (size_t k = 0; k < 2; ++k)
    {
        const __m128i* a = pairs + 4 * k;
        // Fields 4k to 4k + 3: positions 0-3, 4-7, 8-11, 12-15.
        quads[4 * k] = _mm_unpacklo_epi16(a[0], a[2]);
        quads[4 * k + 1] = _mm_unpackhi_epi16(a[0], a[2]);
        quads[4 * k + 2] = _mm_unpacklo_epi16(a[1], a[3]);
        quads[4 * k + 3] = _mm_unpackhi_epi16(a[1], a[3]);
    }
    for (size_t q = 0; q < 4; ++q)
    {
        columns[2 * q] = _mm_unpacklo_epi32(quads[q], quads[4 + q]);
        columns[2 * q + 1] = _mm_unpackhi_epi32(quads[q], quads[4 + q]);
    }
}

// Every byte below 90 moves up by 32, sixteen at once (unsigned: bytes above 127 stay).
inline __m128i FoldBytes(__m128i c)
{
    const __m128i below = _mm_cmpeq_epi8(_mm_min_epu8(c, _mm_set1_epi8(89)), c);
    return _mm_add_epi8(c, _mm_and_si128(below, _mm_set1_epi8(32)));
}

// One step of four names' hashes; c holds their folded bytes.
inline __m128i MixFolded(__m128i h, __m128i c)
{
    h = _mm_add_epi32(h, c);
    h = _mm_add_epi32(h, _mm_slli_epi32(h, 10)); // times 1025
    return _mm_xor_si128(h, _mm_srli_epi32(h, 6));
}

// A lane whose name has ended keeps its value.
inline __m128i MixFoldedWhile(__m128i h, __m128i c, __m128i live)
{
    const __m128i m = MixFolded(h, c);
    return _mm_or_si128(_mm_and_si128(live, m), _mm_andnot_si128(live, h));
}

// Position i of the names of one set of eight: bytes holds their folded bytes as 16-bit numbers, low the
// hashes of the first four names, high those of the other four. Before every name's end no lane needs its
// length checked.
inline void StepSet(__m128i& low, __m128i& high, __m128i bytes)
{
    const __m128i zero = _mm_setzero_si128();
    low = MixFolded(low, _mm_unpacklo_epi16(bytes, zero));
    high = MixFolded(high, _mm_unpackhi_epi16(bytes, zero));
}

inline void StepSetWhile(__m128i& low, __m128i& high, __m128i bytes, const int32_t* lengths, size_t i)
{
    const __m128i zero = _mm_setzero_si128();
    const __m128i position = _mm_set1_epi32(static_cast<int>(i));
    const __m128i lowLive =
        _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths)), position);
    const __m128i highLive =
        _mm_cmpgt_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(lengths + 4)), position);
    low = MixFoldedWhile(low, _mm_unpacklo_epi16(bytes, zero), lowLive);
    high = MixFoldedWhile(high, _mm_unpackhi_epi16(bytes, zero), highLive);
}

// The shortest and the longest of count names' lengths, and the lengths as the lanes compare them.
inline void MeasureLanes(const size_t* lengths, size_t count, size_t& shortest, size_t& longest,
                         int32_t* laneLengths)
{
    shortest = lengths[0];
    longest = lengths[0];
    for (size_t k = 0; k < count; ++k)
    {
        shortest = lengths[k] < shortest ? lengths[k] : shortest;
        longest = lengths[k] > longest ? lengths[k] : longest;
        laneLengths[k] = static_cast<int32_t>(lengths[k]);
    }
}

// Names side by side, in sets of eight, four to a register: each step of the hash is a handful of 32-bit
// operations that the vector unit does for four names at once. One name's steps are a chain, each waiting on
// the one before, so two sets (four chains) keep the unit busy where one set leaves it waiting. The chains
// are named registers rather than an array, so that they stay in registers.
template <size_t Sets> void HashLanes(const char* const* fields, const size_t* lengths, uint32_t* ids)
{
    static_assert(Sets == 1 || Sets == 2, "one or two sets of eight");
    constexpr size_t kNames = Sets * kLanes;
    size_t shortest = 0;
    size_t longest = 0;
    int32_t laneLengths[kNames];
    MeasureLanes(lengths, kNames, shortest, longest, laneLengths);
    const __m128i zero = _mm_setzero_si128();
    __m128i low0 = zero;
    __m128i high0 = zero;
    __m128i low1 = zero;
    __m128i high1 = zero;
    // Position i of every name, from the folded column holding it (the low half for even positions).
    auto step = [&](size_t i, __m128i folded0, __m128i folded1, bool odd)
    {
        const __m128i bytes0 = odd ? _mm_unpackhi_epi8(folded0, zero) : _mm_unpacklo_epi8(folded0, zero);
        const __m128i bytes1 = odd ? _mm_unpackhi_epi8(folded1, zero) : _mm_unpacklo_epi8(folded1, zero);
        if (i < shortest)
        {
            StepSet(low0, high0, bytes0);
            if (Sets == 2)
                StepSet(low1, high1, bytes1);
            return;
        }
        StepSetWhile(low0, high0, bytes0, laneLengths, i);
        if (Sets == 2)
            StepSetWhile(low1, high1, bytes1, laneLengths + kLanes, i);
    };
    for (size_t block = 0; block < longest; block += 16)
    {
        __m128i columns0[8];
        __m128i columns1[8];
        Transpose(fields, block, columns0);
        if (Sets == 2)
            Transpose(fields + kLanes, block, columns1);
        for (size_t q = 0; q < 8 && block + 2 * q < longest; ++q)
        {
            const __m128i folded0 = FoldBytes(columns0[q]);
            const __m128i folded1 = Sets == 2 ? FoldBytes(columns1[q]) : zero;
            step(block + 2 * q, folded0, folded1, false);
            if (block + 2 * q + 1 < longest)
                step(block + 2 * q + 1, folded0, folded1, true);
        }
    }
    uint32_t mixed[2 * kLanes];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed), low0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + 4), high0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + 8), low1);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(mixed + 12), high1);
    for (size_t k = 0; k < kNames; ++k)
        ids[k] = name_hash::Finish(mixed[k]);
}

#if defined(VELMOTH_HASH_AVX2)

#define VELMOTH_WIDE __attribute__((target("avx2"), always_inline)) inline

// One step of eight names' hashes at position i; bytes holds their folded bytes in its low eight. A lane
// whose name has ended (its length not above i) keeps its value; before the shortest name's end none has.
VELMOTH_WIDE void StepWide(__m256i& h, __m128i bytes, bool all_live, __m256i lengths, size_t i)
{
    __m256i m = _mm256_add_epi32(h, _mm256_cvtepu8_epi32(bytes));
    m = _mm256_add_epi32(m, _mm256_slli_epi32(m, 10)); // times 1025
    m = _mm256_xor_si256(m, _mm256_srli_epi32(m, 6));
    h = all_live
            ? m
            : _mm256_blendv_epi8(h, m, _mm256_cmpgt_epi32(lengths, _mm256_set1_epi32(static_cast<int>(i))));
}

#undef VELMOTH_WIDE

// HashLanes<2> with eight names to a register: each step of the hash is the same handful of operations for
// twice the names.
__attribute__((target("avx2"))) void HashSixteenWide(const char* const* fields, const size_t* lengths,
                                                     uint32_t* ids)
{
    constexpr size_t kNames = 2 * kLanes;
    size_t shortest = 0;
    size_t longest = 0;
    int32_t laneLengths[kNames];
    MeasureLanes(lengths, kNames, shortest, longest, laneLengths);
    const __m256i lengths0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(laneLengths));
    const __m256i lengths1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(laneLengths + kLanes));
    __m256i h0 = _mm256_setzero_si256();
    __m256i h1 = _mm256_setzero_si256();
    for (size_t block = 0; block < longest; block += 16)
    {
        __m128i columns0[8];
        __m128i columns1[8];
        Transpose(fields, block, columns0);
        Transpose(fields + kLanes, block, columns1);
        // Column q holds position 2q in its low eight bytes and 2q + 1 in its high eight.
        for (size_t q = 0; q < 8 && block + 2 * q < longest; ++q)
        {
            const __m128i folded0 = FoldBytes(columns0[q]);
            const __m128i folded1 = FoldBytes(columns1[q]);
            const size_t i = block + 2 * q;
            StepWide(h0, folded0, i < shortest, lengths0, i);
            StepWide(h1, folded1, i < shortest, lengths1, i);
            if (i + 1 < longest)
            {
                StepWide(h0, _mm_srli_si128(folded0, 8), i + 1 < shortest, lengths0, i + 1);
                StepWide(h1, _mm_srli_si128(folded1, 8), i + 1 < shortest, lengths1, i + 1);
            }
        }
    }
    uint32_t mixed[kNames];
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed), h0);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(mixed + kLanes), h1);
    for (size_t k = 0; k < kNames; ++k)
        ids[k] = name_hash::Finish(mixed[k]);
}

bool HasWideVectors()
{
    static const bool has = []
    {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

#endif

// Whether names first to first + count - 1 are all hashed by their bytes (not empty, not "@" ids).
bool AllByBytes(const char* const* fields, const size_t* lengths, size_t count)
{
    bool plain = true;
    for (size_t k = 0; k < count; ++k)
        plain = plain && lengths[k] != 0 && fields[k][0] != '@';
    return plain;
}

#endif

} // namespace

void HashNameFields(const char* const* fields, const size_t* lengths, uint32_t* ids, size_t count)
{
    size_t i = 0;
#if defined(__SSE2__)
    while (i + kLanes <= count)
    {
        if (i + 2 * kLanes <= count && AllByBytes(fields + i, lengths + i, 2 * kLanes))
        {
#if defined(VELMOTH_HASH_AVX2)
            if (HasWideVectors())
                HashSixteenWide(fields + i, lengths + i, ids + i);
            else
                HashLanes<2>(fields + i, lengths + i, ids + i);
#else
            HashLanes<2>(fields + i, lengths + i, ids + i);
#endif
            i += 2 * kLanes;
        }
        else if (AllByBytes(fields + i, lengths + i, kLanes))
        {
            HashLanes<1>(fields + i, lengths + i, ids + i);
            i += kLanes;
        }
        else
        {
            ids[i] = HashNameOfLength(fields[i], lengths[i]);
            ++i;
        }
    }
#endif
    for (; i < count; ++i)
        ids[i] = HashNameOfLength(fields[i], lengths[i]);
}

void HashNames(const char* const* names, uint32_t* ids, size_t count)
{
    // Names that fit a field are copied into one, two sets of lanes at a time; longer ones are hashed alone.
    constexpr size_t kBatch = 2 * kLanes;
    char fields[kBatch][NAME_FIELD_BYTES];
    const char* lanes[kBatch];
    size_t lengths[kBatch];
    size_t at[kBatch];
    size_t filled = 0;
    auto flush = [&]()
    {
        uint32_t hashed[kBatch];
        HashNameFields(lanes, lengths, hashed, filled);
        for (size_t k = 0; k < filled; ++k)
            ids[at[k]] = hashed[k];
        filled = 0;
    };
    for (size_t i = 0; i < count; ++i)
    {
        const size_t length = names[i] != nullptr ? std::strlen(names[i]) : 0;
        if (length >= NAME_FIELD_BYTES)
        {
            ids[i] = HashName(names[i]);
            continue;
        }
        if (length != 0)
            std::memcpy(fields[filled], names[i], length);
        std::memset(fields[filled] + length, 0, NAME_FIELD_BYTES - length);
        lanes[filled] = fields[filled];
        lengths[filled] = length;
        at[filled] = i;
        if (++filled == kBatch)
            flush();
    }
    if (filled != 0)
        flush();
}
