#include "engine/host/services/packs/pack_file_entry.h"

#include "engine/host/base/byte_cursor.h"

#include <climits>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace
{

// The position of the field's first NUL, or PACK_NAME_FIELD when there is none. A directory's names are
// searched by the thousand, so the search is four compares inline rather than a call into the C library.
size_t NameLength(const char* field)
{
#if defined(__SSE2__)
    static_assert(PACK_NAME_FIELD == 64, "the field is searched as four 16-byte blocks");
    uint64_t nuls = 0;
    for (unsigned block = 0; block < 4; ++block)
    {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(field + 16 * block));
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())));
        nuls |= static_cast<uint64_t>(mask) << (16 * block);
    }
    return nuls != 0 ? static_cast<size_t>(__builtin_ctzll(nuls)) : PACK_NAME_FIELD;
#else
    const void* nul = std::memchr(field, '\0', PACK_NAME_FIELD);
    return nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - field) : PACK_NAME_FIELD;
#endif
}

} // namespace

void DecodePackFileEntry(uint8_t* bytes, PackFileEntry& entry)
{
    formats::ByteCursor cursor(bytes, PACK_ENTRY_SIZE);
    entry.in_use = cursor.readU32();
    entry.size = cursor.readU32();
    entry.offset = cursor.readU32();
    entry.type = cursor.readU8();
    entry.pack_type = cursor.readU8();
    char* name = reinterpret_cast<char*>(bytes) + (PACK_ENTRY_SIZE - PACK_NAME_FIELD);
    entry.name_length = NameLength(name);
    if (entry.name_length == PACK_NAME_FIELD)
    {
        entry.name_length = PACK_NAME_FIELD - 1;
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
