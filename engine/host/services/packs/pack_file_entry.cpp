#include "engine/host/services/packs/pack_file_entry.h"

#include "engine/host/base/byte_cursor.h"

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// The position of the field's first NUL (PACK_NAME_FIELD when there is none), and whether a ':' comes
// before it (the render core refuses such names from a pack). A directory's names are searched by the
// thousand, so the search is a few compares inline for both at once rather than two calls into the C
// library.
size_t NameLength(const char* field, bool* has_colon)
{
#if defined(__SSE2__)
    static_assert(PACK_NAME_FIELD == 64, "the field is searched as two halves of two 16-byte blocks");
    // The NULs and colons of a half of the field, as the bits of 32 bytes.
    auto half = [field](unsigned first, uint64_t& colons)
    {
        uint64_t nuls = 0;
        for (unsigned block = first; block < first + 2; ++block)
        {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * block));
            const unsigned nul_mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
            const unsigned colon_mask =
                static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_set1_epi8(':'))));
            nuls |= static_cast<uint64_t>(nul_mask) << (16 * block);
            colons |= static_cast<uint64_t>(colon_mask) << (16 * block);
        }
        return nuls;
    };
    uint64_t colons = 0;
    uint64_t nuls = half(0, colons);
    // Most names end in the first half: the second is searched only for a longer one.
    if (nuls == 0)
        nuls = half(2, colons);
    const size_t length = nuls != 0 ? static_cast<size_t>(__builtin_ctzll(nuls)) : PACK_NAME_FIELD;
    // The colons before the first NUL: the bits below the lowest set bit of nuls (all bits without one).
    *has_colon = (colons & (nuls != 0 ? (nuls & (0 - nuls)) - 1 : ~uint64_t(0))) != 0;
    return length;
#else
    const void* nul = std::memchr(field, '\0', PACK_NAME_FIELD);
    const size_t length =
        nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : PACK_NAME_FIELD;
    *has_colon = std::memchr(field, ':', length) != nullptr;
    return length;
#endif
}

} // namespace

void DecodePackFileEntry(uint8_t* bytes, PackFileEntry& entry)
{
    // The entry's 78 bytes are all there: its fields are read in place, without a cursor's checks.
    entry.in_use = formats::LoadLittleEndianU32(bytes);
    entry.size = formats::LoadLittleEndianU32(bytes + 4);
    entry.offset = formats::LoadLittleEndianU32(bytes + 8);
    entry.type = bytes[12];
    entry.pack_type = bytes[13];
    char* name = reinterpret_cast<char*>(bytes) + (PACK_ENTRY_SIZE - PACK_NAME_FIELD);
    entry.name_length = NameLength(name, &entry.name_has_colon);
    if (entry.name_length == PACK_NAME_FIELD)
    {
        // The cut takes the field's last byte out of the name.
        entry.name_length = PACK_NAME_FIELD - 1;
        entry.name_has_colon = std::memchr(name, ':', entry.name_length) != nullptr;
        name[entry.name_length] = '\0';
    }
    entry.name = name;
}

const char* CheckPackEntryData(const PackFileEntry& entry, uint64_t file_size)
{
    // The size the readers are handed is size + 1, an int.
    if (static_cast<uint64_t>(entry.size) + 1 > static_cast<uint64_t>(INT_MAX))
    {
        return "data too large";
    }
    if (static_cast<uint64_t>(entry.offset) + entry.size > file_size)
    {
        return "data beyond the end of the file";
    }
    return nullptr;
}
