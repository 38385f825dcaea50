/*
 * Turns a list of entries into the bytes of a pack and stores them in a file. BuildPack goes over
 * the entries twice, first for the directory and then for the data, and both passes must keep the
 * same order because the offsets are running sums of the data sizes. WritePack saves that result,
 * and ResourceTypeOf translates type names for callers that fill in entries.
 */
#include "tools/pack_writer/pack_writer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace pack_writer
{

namespace
{

// Three u32 fields, two type bytes and the name field: 12 + 2 + 64 = 78.
const size_t ENTRY_SIZE = 78;
const size_t NAME_FIELD = 64;

void PutU32(std::string& out, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
    {
        out.push_back(static_cast<char>((value >> shift) & 0xFF));
    }
}

} // namespace

std::string BuildPack(const std::vector<PackEntry>& entries, int64_t declared_count)
{
    std::string out;
    PutU32(out, declared_count >= 0 ? static_cast<uint32_t>(declared_count)
                                    : static_cast<uint32_t>(entries.size()));
    // The data starts after the real directory, whatever count is declared. Two entries of 10 and
    // 5 bytes get offsets 4 + 156 = 160 and 170.
    uint64_t data_at = 4 + ENTRY_SIZE * entries.size();
    for (const PackEntry& entry : entries)
    {
        PutU32(out, entry.in_use);
        PutU32(out, entry.override_location ? entry.size : static_cast<uint32_t>(entry.data.size()));
        PutU32(out, entry.override_location ? entry.offset : static_cast<uint32_t>(data_at));
        out.push_back(static_cast<char>(entry.type));
        out.push_back(static_cast<char>(entry.pack_type));
        std::string field = entry.name.substr(0, entry.raw_name ? NAME_FIELD : NAME_FIELD - 1);
        field.resize(NAME_FIELD, '\0');
        out += field;
        data_at += entry.data.size();
    }
    for (const PackEntry& entry : entries)
    {
        out += entry.data;
    }
    return out;
}

bool WritePack(const std::string& path, const std::vector<PackEntry>& entries)
{
    const std::string bytes = BuildPack(entries);
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
    {
        return false;
    }
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first so that the file is closed even after a short write; its own failure
    // counts as well, since buffered bytes may only be written then.
    return std::fclose(file) == 0 && written;
}

int ResourceTypeOf(const std::string& text)
{
    struct Row
    {
        const char* name;
        int type;
    };
    static const Row TYPES[] = {
        {"SceneGraph", 1}, {"Geometry", 2}, {"Animation", 3},      {"Material", 4}, {"Code", 5},
        {"Shader", 6},     {"Texture", 7},  {"ParticleEffect", 8}, {"Pipeline", 9}, {"Eia", 11},
        {"Esa", 14},       {"Efo", 16},     {"Ete", 18},           {"Efi", 19},
    };
    for (const Row& row : TYPES)
    {
        if (text == row.name)
        {
            return row.type;
        }
    }
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // Text without digits leaves end at its start, so *end is not NUL; only the empty text needs
    // its own test.
    if (!text.empty() && *end == '\0' && number >= 0 && number <= 255)
    {
        return static_cast<int>(number);
    }
    return -1;
}

} // namespace pack_writer
