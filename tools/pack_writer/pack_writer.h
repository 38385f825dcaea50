#pragma once

// Writes ".erp" packs in the layout the engine's pack reader takes: a u32 entry count, 78-byte entries (u32
// in use, u32 data size, u32 data offset, u8 ResourceType, u8 PackType, 64-byte NUL-terminated name), then
// the data of each entry in order, right after the directory.

#include <cstdint>
#include <string>
#include <vector>

namespace pack_writer
{

struct PackEntry
{
    uint32_t in_use = 1;
    uint8_t type = 0;
    uint8_t pack_type = 0;
    std::string name; // at most 63 characters are written; the field always ends with a NUL
    std::string data;
    // Tests of damaged packs: the size and offset written instead of the real ones (the data is still
    // stored).
    bool override_location = false;
    uint32_t size = 0;
    uint32_t offset = 0;
    // Tests of names that fill the field: all 64 bytes of the name written, no NUL.
    bool raw_name = false;
};

// The pack's bytes. declared_count (when not negative) is written instead of the number of entries.
std::string BuildPack(const std::vector<PackEntry>& entries, int64_t declared_count = -1);

// BuildPack to a file; false when it cannot be written.
bool WritePack(const std::string& path, const std::vector<PackEntry>& entries);

// "Shader", "Texture" ... or a number as text to its ResourceType; -1 when unknown.
int ResourceTypeOf(const std::string& text);

} // namespace pack_writer
