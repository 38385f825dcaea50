#pragma once

// The ".erp" pack file, little-endian, no magic, version or checksum:
//   0         u32  entry count N
//   4 + 78 i  78   entry i
//   after     the entries' data, at the offsets the entries give
// An entry: u32 in use (0: empty, skipped), u32 data size, u32 data offset from the file start, u8
// ResourceType, u8 PackType, 64-byte NUL-terminated name. The data is the resource file's content without a
// terminator.

#include <cstddef>
#include <cstdint>

const uint32_t PACK_COUNT_SIZE = 4;
const uint32_t PACK_ENTRY_SIZE = 78;
const uint32_t PACK_NAME_FIELD = 64;

struct PackFileEntry
{
    uint32_t in_use;
    uint32_t size;
    uint32_t offset;
    uint8_t type;
    uint8_t pack_type;
    // The name in its field of the entry's bytes, always ended inside it: at most 63 characters. The field
    // is PACK_NAME_FIELD readable bytes, also past the name's end.
    const char* name;
    size_t name_length; // strlen(name)
    bool name_has_colon; // whether name holds a ':'
};

// Decodes one 78-byte entry into entry; its name stays in bytes, which must outlive the entry. A name that
// fills the whole field is cut to 63 characters by ending it in bytes.
void DecodePackFileEntry(uint8_t* bytes, PackFileEntry& entry);

// Why an entry's data cannot be used, or null when it can: the data must lie inside a file of file_size
// bytes, and size + 1 (the terminator the readers get) must still fit a buffer size.
const char* CheckPackEntryData(const PackFileEntry& entry, uint64_t file_size);
