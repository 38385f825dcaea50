/*
 * Unpacks one pack directory record and checks that the data range it names can be read.
 */
#include "engine/host/packs/pack_file_entry.h"

#include "engine/host/base/byte_cursor.h"

#include <climits>
#include <cstring>

PackFileEntry DecodePackFileEntry(const uint8_t* bytes)
{
    formats::ByteCursor cursor(bytes, PACK_ENTRY_SIZE);
    PackFileEntry entry;
    entry.in_use = cursor.readU32();
    entry.size = cursor.readU32();
    entry.offset = cursor.readU32();
    entry.type = cursor.readU8();
    entry.pack_type = cursor.readU8();
    std::memcpy(entry.name, cursor.current(), PACK_NAME_FIELD);
    // A name that fills the whole field has no terminator, so its last byte gives way to one.
    entry.name[PACK_NAME_FIELD - 1] = '\0';
    return entry;
}

const char* CheckPackEntryData(const PackFileEntry& entry, uint64_t file_size)
{
    // The size the readers are handed is size + 1, an int.
    if (static_cast<uint64_t>(entry.size) + 1 > static_cast<uint64_t>(INT_MAX))
    {
        return "data too large";
    }
    // Summed in 64 bits: offset 0xFFFFFFFF with size 2 would wrap to 1 in 32 bits and pass.
    if (static_cast<uint64_t>(entry.offset) + entry.size > file_size)
    {
        return "data beyond the end of the file";
    }
    return nullptr;
}
